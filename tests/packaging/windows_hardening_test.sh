#!/usr/bin/env bash
# The linked vantrel2.exe keeps the loader's protections and has a stack
# protector: its PE header asks for high-entropy ASLR, a movable image (with
# the relocations that moving needs) and a non-executable stack and heap
# (NX); and the linker's map shows the program's own code calling the
# canary check, linked in statically (no libssp DLL beside the program:
# packaging.windows_exe checks the DLLs).
#
#   windows_hardening_test.sh EXE MAP
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=common.sh
source "$here/common.sh"
exe=$1 map=$2
need python3

read_back=$(python3 "$here/pe_imports.py" "$exe") || { fail "cannot read $exe"; finish; }
flags=$(sed -n 's/^dll-characteristics //p' <<<"$read_back")
[[ $flags =~ ^0x[0-9a-f]+$ ]] || { fail "no DLL characteristics read from $exe"; finish; }
while read -r bit name; do
    ((flags & bit)) || fail "the header does not ask for $name ($(printf '%#06x' "$bit"))"
done <<'FLAGS'
0x0020 high-entropy ASLR (HIGH_ENTROPY_VA)
0x0040 ASLR (DYNAMIC_BASE)
0x0100 NX (NX_COMPAT)
FLAGS
grep -qx 'base-relocations 1' <<<"$read_back" || fail "no base relocations: the loader cannot move the image"

# The map lists, for each archive member pulled in, the symbol that pulled
# it; then every symbol's address.
[[ -f $map ]] || { fail "no linker map $map"; finish; }
# GCC's libssp has the check; newer MinGW-w64 runtimes (Debian 13's) carry
# their own in libmingwex.
grep -qE '(libssp\.a\([^)]*\)|libmingwex\.a\([^)]*stack_chk[^)]*\)) *$' "$map" ||
    fail "no canary check (libssp's or MinGW-w64's) is linked in statically"
grep -qE '^ +[^ ]*(app|win32|window|composer)/CMakeFiles/[^ ]+\.obj \(__stack_chk_fail\)$' "$map" ||
    fail "none of the program's own code calls __stack_chk_fail: it was compiled without a stack protector"
grep -qE '^ +0x[0-9a-f]+ +__stack_chk_guard$' "$map" || fail "no __stack_chk_guard in the program"

finish
