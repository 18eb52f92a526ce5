#!/usr/bin/env bash
# cpack -G ZIP makes vantrel2-1.03.0001-win64.zip of the Windows build: it
# holds, at its top, vantrel2.exe (the very program built), LICENSE.txt and
# THIRD-PARTY-NOTICES.txt, and nothing else (no desktop entry, no icons: the
# program carries them). The two texts have CRLF line ends, as Notepad on
# Windows 7 shows nothing else, and are UTF-8 with a byte order mark when
# they hold more than ASCII; the licence is LICENSE, and the notices cover
# every runtime library that the linker's map shows linked into the program.
#
#   windows_zip_test.sh BUILD_DIR EXE MAP SOURCE_DIR
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=common.sh
source "$here/common.sh"
build=$1 exe=$2 map=$3 source_dir=$4
need cpack python3

cpack -G ZIP --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log"; fail "cpack -G ZIP failed"; finish; }
zip=$scratch/out/vantrel2-1.03.0001-win64.zip
[[ -f $zip ]] || { ls "$scratch/out"; fail "no vantrel2-1.03.0001-win64.zip"; finish; }

contents=$(cd "$scratch" && cmake -E tar tf "$zip" | sort)
expected=$'LICENSE.txt\nTHIRD-PARTY-NOTICES.txt\nvantrel2.exe'
[[ $contents == "$expected" ]] || fail "the zip holds"$'\n'"$contents"$'\n'"instead of"$'\n'"$expected"
mkdir "$scratch/unpacked"
(cd "$scratch/unpacked" && cmake -E tar xf "$zip")
cmp -s "$scratch/unpacked/vantrel2.exe" "$exe" || fail "the zip's vantrel2.exe is not the one built"

# Line ends, encoding, and the text itself once the CRLFs are LFs again.
texts=$scratch/unpacked
python3 - "$texts/LICENSE.txt" "$texts/THIRD-PARTY-NOTICES.txt" <<'PY' || fail "the texts are not as Notepad on Windows 7 shows them"
import sys
for path in sys.argv[1:]:
    data = open(path, "rb").read()
    bom = data.startswith(b"\xef\xbb\xbf")
    body = data[3:] if bom else data
    text = body.decode("utf-8")  # raises on anything but UTF-8
    if body.replace(b"\r\n", b"").count(b"\n") or body.replace(b"\r\n", b"").count(b"\r"):
        sys.exit(f"{path}: a line ends otherwise than in CRLF")
    if not body.endswith(b"\r\n"):
        sys.exit(f"{path}: the last line has no CRLF")
    if not text.isascii() and not bom:
        sys.exit(f"{path}: non-ASCII text without a byte order mark, read in the system's code page")
PY
[[ -f $texts/LICENSE.txt ]] && { cmp -s <(tr -d '\r' <"$texts/LICENSE.txt") "$source_dir/LICENSE" ||
    fail "LICENSE.txt is not LICENSE"; }
notices=$(tr -d '\r' <"$texts/THIRD-PARTY-NOTICES.txt" 2>/dev/null || true)
grep -q 'MIT licence in LICENSE.txt' <<<"$notices" || fail "the notices do not point to the program's own licence"

# Each runtime archive the program links, with what its notice must name;
# the Windows DLLs' import libraries need none.
declare -A kNotice=(
    [libpthread.a]='Copyright (c) 2011-2016 mingw-w64 project'
    [libmingw32.a]='Copyright (c) 2009-2016 the mingw-w64 project'
    [libmingwex.a]='Copyright (c) 2009-2016 the mingw-w64 project'
    [libmsvcrt.a]='Copyright (c) 2009-2016 the mingw-w64 project'
    [libgcc.a]='GCC Runtime Library Exception'
    [libgcc_eh.a]='GCC Runtime Library Exception'
    [libstdc++.a]='GCC Runtime Library Exception'
    [libssp.a]='GCC Runtime Library Exception'
)
readonly kImportOnly=(libkernel32.a libuser32.a libgdi32.a libcomctl32.a libadvapi32.a libshell32.a
    libole32.a liboleaut32.a liboleacc.a libusp10.a libuxtheme.a libimm32.a)
[[ -f $map ]] || { fail "no linker map $map"; finish; }
linked=$(grep -oE '^/[^ (]*\.a\(' "$map" | sed 's/($//; s|.*/||' | sort -u)
[[ -n $linked ]] || fail "no archive read from the map $map"
for archive in $linked; do
    [[ " ${kImportOnly[*]} " == *" $archive "* ]] && continue
    if [[ -z ${kNotice[$archive]:-} ]]; then
        fail "$archive is linked into the program, and the notices were never checked against it"
    elif ! grep -qF "${kNotice[$archive]}" <<<"$notices"; then
        fail "$archive is linked into the program, and the notices lack '${kNotice[$archive]}'"
    fi
done
# gdtoa's number conversion, from libmingwex, is Lucent's.
if grep -qE 'libmingwex\.a\([^)]*gdtoa' "$map"; then
    grep -qF 'Copyright (C) 1997-2001 Lucent Technologies' <<<"$notices" || fail "gdtoa is linked, without Lucent's notice"
fi
grep -qF 'Copyright (c) 2010 Lockless Inc.' <<<"$notices" || fail "winpthreads' pthread.h notice is missing"

finish
