#!/usr/bin/env bash
# The Windows resource script compiles with MinGW's windres, as a MinGW build
# of the program compiles it: from another directory, with the generated
# .ico's directory on the include path. The compiled .res, decompiled by
# windres again, must hold the version record and the icon group exactly and
# the manifest, all in Simplified Chinese.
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

check_decompiled_resources back.rc

finish
