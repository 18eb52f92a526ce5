#!/usr/bin/env bash
# Debian's policy checker finds nothing to say against the package that
# cpack -G DEB makes: lintian --pedantic reports no error and no warning,
# and any lesser tag (info, pedantic, experimental) must be one of those
# named below, each with the reason it cannot be helped.
#
#   lintian_test.sh BUILD_DIR
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=common.sh
source "$here/common.sh"
build=$1
need cpack lintian

# "tag" of a lesser finding, and why it stays. None at present; a new one
# goes here, with its reason, or is fixed.
readonly kAcceptedLintian=()

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log"; fail "cpack -G DEB failed"; finish; }
debs=("$scratch"/out/vantrel2_*.deb)
[[ -f ${debs[0]} ]] || { fail "cpack made no package"; finish; }

# --fail-on none: the findings are judged here, from the report, so that the
# exit status speaks only of lintian itself failing.
status=0
lintian --pedantic --display-info --display-experimental --fail-on none --no-cfg \
    "${debs[0]}" >"$scratch/report" 2>"$scratch/errors" || status=$?
((status == 0)) || { cat "$scratch/report" "$scratch/errors"; fail "lintian failed (status $status)"; finish; }

# Lines are "S: package[ type]: tag [context]" with S the severity letter.
while read -r severity tag rest; do
    case $severity in
    E: | W:) fail "lintian: $severity $tag $rest" ;;
    I: | P: | X: | C:)
        accepted=false
        for name in "${kAcceptedLintian[@]}"; do
            [[ $tag == "$name" ]] && accepted=true
        done
        $accepted || fail "lintian: $severity $tag $rest (fix it, or name it in $0 with its reason)"
        ;;
    esac
done < <(sed -E 's/^([A-Z]): [^:]+: /\1: /' "$scratch/report")
echo "lintian $(lintian --version | grep -oE '[0-9][0-9.]*' | head -n 1): $(wc -l <"$scratch/report") line(s) reported"
cat "$scratch/report"

finish
