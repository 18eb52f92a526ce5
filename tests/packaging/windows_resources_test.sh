#!/usr/bin/env bash
# The Windows resource script compiles with MinGW's windres, as a MinGW build
# of the program compiles it: from another directory, with the generated
# .ico's directory on the include path. The compiled .res, decompiled by
# windres again, must hold the version record and the icon group exactly, all
# in Simplified Chinese.
#
#   windows_resources_test.sh RESOURCE_SCRIPT ICO
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=common.sh
source "$here/common.sh"
rc=$1 ico=$2
windres=x86_64-w64-mingw32-windres
# windres runs the C preprocessor; the host's cpp stands in for MinGW's gcc.
need "$windres" cpp

cd "$scratch" || exit
"$windres" --preprocessor=cpp -I "$(dirname "$ico")" -i "$rc" -O res -o vantrel2.res ||
    { fail "windres cannot compile $rc"; finish; }
"$windres" -J res -i vantrel2.res -O rc -o back.rc || { fail "windres cannot read back vantrel2.res"; finish; }

# The version record, blanks squeezed, from its first line to the last END.
record=$(sed -n '/^1 VERSIONINFO/,$p' back.rc | tr -s ' \t' ' ' | sed 's/^ //')
expected='1 VERSIONINFO
FILEVERSION 1, 3, 0, 1
PRODUCTVERSION 1, 3, 0, 1
FILEFLAGSMASK 0x3f
FILEOS 0x40004
FILETYPE 0x1
BEGIN
BLOCK "StringFileInfo"
BEGIN
BLOCK "080404B0"
BEGIN
VALUE "ProductName", "Vantrel2"
VALUE "InternalName", "Vantrel2"
VALUE "FileVersion", "1.03.0001"
VALUE "ProductVersion", "1.03.0001"
END
END
BLOCK "VarFileInfo"
BEGIN
VALUE "Translation", 0x804, 1200
END
END'
[[ $record == "$expected" ]] ||
    fail "the compiled version record differs:"$'\n'"$(diff <(echo "$expected") <(echo "$record"))"

# One icon group of the three images: width, height, colours; planes, bits.
group=$(sed -n '/RT_GROUP_ICON/,/^END/p' back.rc | grep -o '"[^"]*", 1, [0-9]*' || true)
expected_group='"\040\040\002\000", 1, 1
"\040\040\020\000", 1, 4
"\020\020\020\000", 1, 4'
[[ $group == "$expected_group" ]] || fail "the icon group holds"$'\n'"$group"$'\n'"instead of"$'\n'"$expected_group"

languages=$(grep '^LANGUAGE' back.rc | sort -u)
[[ $languages == 'LANGUAGE 4, 2' ]] || fail "resources are not all Simplified Chinese (4, 2): $languages"

finish
