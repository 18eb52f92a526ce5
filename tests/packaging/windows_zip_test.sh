#!/usr/bin/env bash
# cpack -G ZIP makes vantrel2-1.03.0001-win64.zip of the Windows build: it
# holds vantrel2.exe at its top, the very program built, and nothing else (no
# desktop entry, no icons beside it: the program carries them).
#
#   windows_zip_test.sh BUILD_DIR EXE
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=common.sh
source "$here/common.sh"
build=$1 exe=$2
need cpack

cpack -G ZIP --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log"; fail "cpack -G ZIP failed"; finish; }
zip=$scratch/out/vantrel2-1.03.0001-win64.zip
[[ -f $zip ]] || { ls "$scratch/out"; fail "no vantrel2-1.03.0001-win64.zip"; finish; }

contents=$(cd "$scratch" && cmake -E tar tf "$zip")
[[ $contents == vantrel2.exe ]] || fail "the zip holds"$'\n'"$contents"$'\n'"instead of vantrel2.exe alone"
mkdir "$scratch/unpacked"
(cd "$scratch/unpacked" && cmake -E tar xf "$zip")
cmp -s "$scratch/unpacked/vantrel2.exe" "$exe" || fail "the zip's vantrel2.exe is not the one built"

finish
