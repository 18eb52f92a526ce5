#!/usr/bin/env bash
# A configure of the program, as scripts/run.sh does it, says nothing that
# reads like a failure to a new user: no "Could NOT find" from a package's
# CMake files and no CMake warning.
#
#   configure_test.sh SOURCE_DIR
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=common.sh
source "$here/common.sh"
source_dir=$1
need cmake ninja

cmake -S "$source_dir" -B "$scratch/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_TESTING=OFF -DVANTREL2_BENCHMARKS=OFF >"$scratch/configure.log" 2>&1 ||
    { cat "$scratch/configure.log"; fail "configure failed"; finish; }
if grep -E 'Could NOT find|CMake Warning' "$scratch/configure.log"; then
    fail "configure printed the lines above"
fi
finish
