#!/usr/bin/env bash
# Builds the page with Emscripten in build/web: build/web/vantrel2.html, the
# whole program in one file, and build/web/vantrel2-1.03.0001-web.zip
# holding it.
#
#   scripts/web.sh         the page and the zip
#   scripts/web.sh test    that, plus the page's tests: the composer's suite
#                          under Node, and the page in Chromium, Firefox ESR
#                          and WebKitGTK
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-build}
case $mode in
build) testing=OFF ;;
test) testing=ON ;;
*)
    echo "usage: scripts/web.sh [test]" >&2
    exit 2
    ;;
esac

source scripts/steps.sh
step "packages" scripts/deps.sh test

# Debian's Emscripten runs its JavaScript tools with node and finds their
# modules (acorn) among Debian's, which a Node.js from elsewhere does not
# look in by itself.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# Emscripten's cache needs no writing: Debian's package (3.1.6 in Debian 12,
# 3.1.69 in Debian 13) ships it built, frozen, in /usr/share/emscripten/cache,
# and everything this build links (the C and C++ libraries with native
# WebAssembly exceptions, built for link-time optimisation, among them) is
# there, so root and any user build alike.

dir=build/web
node=$(command -v node)
# ccache does not know Emscripten's compiler, only the clang that it runs:
# when the builds go through ccache (scripts/test.sh), so does that clang.
# Emscripten 3.1.69 starts the wrapper by its path, not through PATH.
if [[ ${CMAKE_CXX_COMPILER_LAUNCHER:-} == ccache ]]; then
    EM_COMPILER_WRAPPER=$(command -v ccache)
    export EM_COMPILER_WRAPPER
fi
step "configure" emcmake cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTREL2_WERROR=ON \
    -DCMAKE_CXX_COMPILER_LAUNCHER= \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$node" \
    -DBUILD_TESTING="$testing" -DVANTREL2_BENCHMARKS=OFF
step "build" cmake --build "$dir"
step "zip" cpack -G ZIP --config "$dir/CPackConfig.cmake" -B "$dir"
if [[ $mode == test ]]; then
    # The page's test tools, exactly as the lockfile pins them; again only
    # when the lockfile changed since.
    tools=tests/web
    if [[ ! -d $tools/node_modules || $tools/package-lock.json -nt $tools/node_modules ]]; then
        step "test tools (npm ci)" bash -c 'cd "$1" && npm ci --no-audit --no-fund && touch node_modules' \
            bash "$tools"
    fi
    # Two or more at once: each engine runs in a process, on a display and
    # with a profile of its own, and mostly waits on the browser.
    step "tests" ctest --test-dir "$dir" --output-on-failure --parallel "$(nproc)"
fi
