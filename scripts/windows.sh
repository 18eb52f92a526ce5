#!/usr/bin/env bash
# Cross-builds the Windows program with MinGW-w64 in build/windows: one
# self-contained build/windows/vantrel2.exe,
# build/windows/vantrel2-1.03.0001-win64.zip holding it, and its installer
# build/windows/vantrel2-1.03.0001-setup.exe (made with NSIS).
#
#   scripts/windows.sh         the program, the zip and the installer
#   scripts/windows.sh test    that, plus the Windows tests, run under Wine
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-build}
case $mode in
build) testing=OFF ;;
test) testing=ON ;;
*)
    echo "usage: scripts/windows.sh [test]" >&2
    exit 2
    ;;
esac

source scripts/steps.sh
step "packages" scripts/deps.sh test

dir=build/windows
step "configure" cmake -S . -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DVANTREL2_WERROR=ON \
    -DBUILD_TESTING="$testing" -DVANTREL2_BENCHMARKS="$testing"
step "build" cmake --build "$dir"
step "zip" cpack -G ZIP --config "$dir/CPackConfig.cmake" -B "$dir"
if [[ $mode == test ]]; then
    # Two or more at once: each dpi's prefix and each installer case has a
    # wineserver and a display of its own; on one display, the tests that
    # drive the window's focus and clipboard take turns.
    step "tests" ctest --test-dir "$dir" --output-on-failure --parallel "$(nproc)"
fi
