#!/usr/bin/env bash
# The built program has the hardening Debian gives its own packages, as
# devscripts' hardening-check reads it from the binary: every line yes, but
# where the binary cannot show it, and then the reason is checked too:
#   - stack clash protection is "unknown" when no function has a frame
#     large enough to need probes;
#   - fortified functions show only where the compiler knows a buffer's
#     size; when it knows none (the program's memcpy and memmove are inside
#     std::string and std::vector), every object of the program must have
#     been compiled with _FORTIFY_SOURCE and the optimiser;
#   - control-flow integrity (CET) marks the program only when every object
#     linked statically carries it: the program's own must, and the C
#     library's start files must lack it for the line to be excused.
#
#   hardening_test.sh PROGRAM BUILD_DIR
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=common.sh
source "$here/common.sh"
program=$1 build=$2
need hardening-check readelf python3 c++

report=$(hardening-check --verbose "$program" 2>&1 || true)
echo "$report"
verdict() { sed -n "s/^ $1: //p" <<<"$report"; }
for line in 'Position Independent Executable' 'Stack protected' 'Read-only relocations' 'Immediate binding'; do
    [[ $(verdict "$line") == yes ]] || fail "$line: $(verdict "$line")"
done

# The program's own objects, from the build's compile commands.
commands=$build/compile_commands.json
objects() {
    python3 - "$commands" "$@" <<'PY'
import json, os, re, sys
commands, wanted = sys.argv[1], sys.argv[2:]
for entry in json.load(open(commands)):
    command = entry.get("command") or " ".join(entry["arguments"])
    output = re.search(r"(?:^| )-o +(\S+)", command).group(1)
    if output.split("/")[0] not in ("app", "qt", "window", "composer"):
        continue
    missing = [flag for flag in wanted if not re.search(flag, command)]
    print(os.path.join(entry["directory"], output), *missing)
PY
}
own=$(objects) || true
[[ -n $own ]] || { fail "no object of the program found in $commands"; finish; }

case $(verdict 'Stack clash protection') in
yes | unknown*) ;;
*) fail "Stack clash protection: $(verdict 'Stack clash protection')" ;;
esac

fortify=$(verdict 'Fortify Source functions')
if [[ $fortify != yes* ]]; then
    unprotected=$(sed -n 's/^\tunprotected: //p' <<<"$report" | sort -u | tr '\n' ' ')
    [[ $unprotected =~ ^((memcpy|memmove|memset)\ )+$ ]] ||
        fail "Fortify Source functions: $fortify (unprotected: $unprotected)"
    while read -r object missing; do
        [[ -z $missing ]] || fail "$object is compiled without $missing"
    done <<<"$(objects '-D_FORTIFY_SOURCE=[23]\b' '-O[123s]\b')"
fi

cfi=$(verdict 'Control flow integrity')
if [[ $cfi != yes* && $(uname -m) == x86_64 ]]; then
    while read -r object _; do
        readelf -n "$object" | grep -q 'IBT' || fail "$object carries no CET mark"
    done <<<"$own"
    unmarked=()
    for start in Scrt1.o crti.o crtn.o; do
        file=$(c++ -print-file-name="$start")
        readelf -n "$file" 2>/dev/null | grep -q 'IBT' || unmarked+=("$file")
    done
    ((${#unmarked[@]} > 0)) ||
        fail "Control flow integrity: $cfi, though every start file of the C library carries the mark"
    echo "Control flow integrity: the C library's start files carry no CET mark: ${unmarked[*]}"
fi

finish
