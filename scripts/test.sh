#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: in a
# normal build with warnings as errors, and under AddressSanitizer and
# UndefinedBehaviorSanitizer; then cross-builds the Windows program and runs
# its tests under Wine (scripts/windows.sh test), and last builds the page
# with Emscripten and runs its tests under Node and in three browser engines
# (scripts/web.sh test). Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

# Under env -i (a CI runner, cron) nothing is set, nor needed but these: the
# tools want a PATH for what they start, and a HOME for their caches (ccache,
# npm) and Wine. No locale is needed; none is assumed.
export PATH
export HOME=${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}

source scripts/steps.sh

step "packages" scripts/deps.sh test

# ccache keeps what the four builds compile, so that a second run, even from
# a fresh clone in another folder, compiles only what changed. Paths under
# this folder are hashed relative to it. CMake reads the launcher when it
# first configures a build folder.
export CMAKE_CXX_COMPILER_LAUNCHER=ccache
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=true
# Qt's test module defines the test's build and source folders, absolute, for
# finding test data, which these tests never look for: left out of the hash,
# the Qt tests too compile once for every clone.
export CCACHE_IGNOREOPTIONS='-DQT_TESTCASE_BUILDDIR=* -DQT_TESTCASE_SOURCEDIR=*'

build() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja -DVANTREL2_WERROR=ON "$@"
    cmake --build "$dir"
}

step "build/release: build" build build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Two or more tests at once: each that needs a desktop starts its own display
# and session; the two that run Orca take turns.
step "build/release: tests" ctest --test-dir build/release --output-on-failure --parallel "$(nproc)"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
step "build/sanitize: build" build build/sanitize -DCMAKE_BUILD_TYPE=Debug -DVANTREL2_SANITIZE=ON \
    -DVANTREL2_BENCHMARKS=OFF
step "build/sanitize: tests" ctest --test-dir build/sanitize --output-on-failure --parallel "$(nproc)"

step "build/windows: build and tests (scripts/windows.sh test)" scripts/windows.sh test

step "build/web: build and tests (scripts/web.sh test)" scripts/web.sh test
