#!/usr/bin/env bash
# The linked vantrel2.exe, read back with the tools a Windows packager would
# use: a stripped 64-bit GUI program of at most 512 KB that imports system
# DLLs only (no C++ runtime, libgcc or winpthread DLL beside it), whose
# resources hold the version record, the icon images of make_icons' .ico and
# the manifest with its per-monitor (v2) DPI awareness.
#
#   windows_exe_test.sh EXE ICO MANIFEST
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=common.sh
source "$here/common.sh"
exe=$1 ico=$2 manifest=$3
objdump=x86_64-w64-mingw32-objdump
windres=x86_64-w64-mingw32-windres
need "$objdump" "$windres" wrestool icotool python3

readonly kMaxBytes=$((512 * 1024))
# What every Windows from 7 on has; matched without regard to case, as
# Windows does.
readonly kSystemDlls=(kernel32.dll user32.dll gdi32.dll msvcrt.dll comctl32.dll advapi32.dll
    shell32.dll ole32.dll oleaut32.dll oleacc.dll usp10.dll uxtheme.dll imm32.dll)

read_back=$(python3 "$here/pe_imports.py" "$exe") || { fail "cannot read $exe"; finish; }
grep -qx 'format pe32+' <<<"$read_back" || fail "not a 64-bit (PE32+) program"
grep -qx 'subsystem 2' <<<"$read_back" || fail "not a GUI subsystem program"

while read -r dll; do
    [[ " ${kSystemDlls[*]} " == *" $dll "* ]] || fail "imports $dll, which is not a system DLL"
done < <(sed -n 's/^\([^ :]*\): .*/\1/p' <<<"$read_back" | sort -u)

size=$(stat -c %s "$exe")
((size <= kMaxBytes)) || fail "$size bytes, more than $kMaxBytes"
if "$objdump" -h "$exe" | grep -q '\.debug_'; then
    fail "debug sections left in"
fi
[[ $("$objdump" -t "$exe" | grep -c '^\[') -eq 0 ]] || fail "not stripped: it has a symbol table"

"$windres" -i "$exe" -O rc -o "$scratch/back.rc" || { fail "windres cannot read the resources"; finish; }
check_decompiled_resources "$scratch/back.rc"

# The icon group rebuilt as an .ico holds make_icons' images, bit for bit.
wrestool -x --type=14 -o "$scratch/from-exe.ico" "$exe" || fail "no icon group"
if [[ -f $scratch/from-exe.ico ]]; then
    [[ $(icotool -l "$scratch/from-exe.ico") == "$(icotool -l "$ico")" ]] ||
        fail "the icon lists"$'\n'"$(icotool -l "$scratch/from-exe.ico")"$'\n'"instead of"$'\n'"$(icotool -l "$ico")"
    mkdir "$scratch/exe" "$scratch/made"
    icotool -x -o "$scratch/exe" "$scratch/from-exe.ico"
    icotool -x -o "$scratch/made" "$ico"
    for image in "$scratch"/made/*.png; do
        cmp -s "$image" "$scratch/exe/$(basename "${image/vantrel2/from-exe}")" ||
            fail "icon image $(basename "$image") differs from make_icons'"
    done
fi

# Manifest 1 is the file in packaging/, byte for byte, and asks for
# per-monitor v2 awareness (with per-monitor before Windows 10 1703).
wrestool -x -R --type=24 --name=1 "$exe" >"$scratch/manifest" || fail "no manifest resource 1"
cmp -s "$scratch/manifest" "$manifest" || fail "the manifest resource is not $manifest"
grep -q '<dpiAwareness[^>]*>[[:space:]]*PerMonitorV2\b' "$scratch/manifest" ||
    fail "the manifest does not ask for PerMonitorV2 awareness"
# What Windows before 10 1607 reads instead: per-monitor from 8.1 on, the
# system dpi on 7 and 8.
grep -q '<dpiAware[^>]*>[[:space:]]*true/pm[[:space:]]*<' "$scratch/manifest" ||
    fail "the manifest's dpiAware is not true/pm"
# Made for each Windows from 7 on, so that none of them runs it in the mode
# of an older one.
declare -A kSupportedOs=(
    [7]=35138b9a-5d96-4fbd-8e2d-a2440225f93a
    [8]=4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38
    [8.1]=1f676c76-80e1-4239-95bb-83d0f6d0da78
    [10 and 11]=8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a
)
for windows in "${!kSupportedOs[@]}"; do
    grep -q -i "<supportedOS Id=\"{${kSupportedOs[$windows]}}\"" "$scratch/manifest" ||
        fail "the manifest does not name Windows $windows among its supported systems"
done

finish
