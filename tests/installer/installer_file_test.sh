#!/usr/bin/env bash
# The built installer read back: at most 300 KB; the program's version record
# and icon; and byte for byte the same when made again from copies of its
# files in two other folders, at other times, with another SOURCE_DATE_EPOCH.
#
#   installer_file_test.sh MAKENSIS SETUP NSI EXE ICO LICENSE NOTICES
here=$(cd "$(dirname "$0")/../packaging" && pwd)
# shellcheck source-path=SCRIPTDIR source=../packaging/common.sh
source "$here/common.sh"
makensis=$1 setup=$2 nsi=$3 exe=$4 ico=$5 licence=$6 notices=$7
need x86_64-w64-mingw32-windres wrestool icotool

size=$(stat -c %s "$setup")
((size <= 300 * 1024)) || fail "the installer is $size bytes, more than 300 KB"
echo "installer: $size bytes"

# The version record: the program's product name and version, in Simplified
# Chinese, with a Chinese description.
x86_64-w64-mingw32-windres -i "$setup" -O rc -o "$scratch/setup.rc" 2>"$scratch/windres.log" ||
    fail "windres cannot read the installer: $(cat "$scratch/windres.log")"
record=$(sed -n '/VERSIONINFO/,/^END/p' "$scratch/setup.rc")
# (NSIS writes its strings in the language's code page, 936.)
for line in 'FILEVERSION 1, 3, 0, 1' 'PRODUCTVERSION 1, 3, 0, 1' 'BLOCK "0804' \
    'VALUE "ProductName", "Vantrel2"' 'VALUE "ProductVersion", "1.03.0001"' \
    'VALUE "FileVersion", "1.03.0001"' 'VALUE "Translation", 0x804,' 'VALUE "FileDescription", L"Vantrel2 \x53d1'; do
    grep -qiF "$line" <<<"$(tr -s ' \t' ' ' <<<"$record")" || fail "the version record lacks: $line"
done

# The icon: the program's three images.
wrestool -x -t 14 "$setup" -o "$scratch/setup.ico" 2>/dev/null || fail "no icon group in the installer"
if [[ -f $scratch/setup.ico ]]; then
    for icon in program:"$ico" setup:"$scratch/setup.ico"; do
        mkdir -p "$scratch/${icon%%:*}"
        cp "${icon#*:}" "$scratch/${icon%%:*}/icon.ico"
        icotool -x -o "$scratch/${icon%%:*}" "$scratch/${icon%%:*}/icon.ico"
    done
    diff -r -x icon.ico "$scratch/program" "$scratch/setup" >/dev/null ||
        fail "the installer's icon images are not the program's"
fi

# Made again from two other folders: the same bytes.
for folder in first second; do
    mkdir -p "$scratch/$folder/in"
    cp "$nsi" "$exe" "$ico" "$licence" "$notices" "$scratch/$folder/in/"
    touch -d "@$((RANDOM * 1000))" "$scratch/$folder/in"/*
    in=$scratch/$folder/in
    (cd "$scratch/$folder" && SOURCE_DATE_EPOCH=$((RANDOM * 1000)) "$makensis" -INPUTCHARSET UTF8 -V2 -WX \
        -DVI_VERSION=1.3.0.1 -DVERSION=1.03.0001 -DEXE="$in/$(basename "$exe")" -DICON="$in/$(basename "$ico")" \
        -DLICENSE="$in/$(basename "$licence")" -DNOTICES="$in/$(basename "$notices")" \
        -DOUTFILE="$scratch/$folder/$(basename "$setup")" "$in/$(basename "$nsi")" >makensis.log 2>&1) || fail "makensis in $folder: $(cat "$scratch/$folder/makensis.log")"
    cmp -s "$setup" "$scratch/$folder/$(basename "$setup")" || fail "made in another folder, the installer differs"
done

finish
