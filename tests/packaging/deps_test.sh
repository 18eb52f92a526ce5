#!/usr/bin/env bash
# scripts/deps.sh, run over stand-ins for id, dpkg-query, sudo and apt-get
# that record what would run: nothing is installed. Every apt-get call must
# see DEBIAN_FRONTEND=noninteractive, whether the script runs as root or
# through sudo (whose stand-in resets the environment, as Debian's sudo
# does), and nothing runs when nothing is missing.
#
#   deps_test.sh DEPS_SCRIPT
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=common.sh
source "$here/common.sh"
deps=$1

bin=$scratch/bin log=$scratch/calls
mkdir -p "$bin"
cat >"$bin/id" <<STUB
#!/bin/bash
echo "\$FAKE_UID"
STUB
# Every package is installed but those named in FAKE_MISSING.
cat >"$bin/dpkg-query" <<'STUB'
#!/bin/bash
package=${!#}
for missing in $FAKE_MISSING; do
    [[ $missing == "$package" ]] && exit 1
done
echo "install ok installed"
STUB
cat >"$bin/sudo" <<STUB
#!/bin/bash
echo "sudo \$*" >>"$log"
exec env -i PATH="$bin:/usr/bin:/bin" "\$@"
STUB
cat >"$bin/apt-get" <<STUB
#!/bin/bash
echo "apt-get \$1 DEBIAN_FRONTEND=\${DEBIAN_FRONTEND-unset}" >>"$log"
STUB
chmod +x "$bin"/*

# run UID MISSING: the calls deps.sh makes, one a line.
run() {
    : >"$log"
    env -u DEBIAN_FRONTEND PATH="$bin:/usr/bin:/bin" FAKE_UID="$1" FAKE_MISSING="$2" \
        bash "$deps" test >/dev/null || fail "deps.sh failed as uid $1"
    cat "$log"
}

expect() {
    local name=$1 want=$2 got=$3
    [[ $got == "$want" ]] || fail "$name: expected
$want
got
$got"
}

expect "as root, a package missing" \
"apt-get update DEBIAN_FRONTEND=noninteractive
apt-get install DEBIAN_FRONTEND=noninteractive" \
    "$(run 0 xvfb)"

as_user=$(run 1000 xvfb)
expect "as a user, a package missing" \
"apt-get update DEBIAN_FRONTEND=noninteractive
apt-get install DEBIAN_FRONTEND=noninteractive" \
    "$(grep '^apt-get' <<<"$as_user")"
[[ $(grep -c '^sudo ' <<<"$as_user") == 2 ]] || fail "as a user, apt-get does not go through sudo:
$as_user"

expect "as a user, nothing missing" "" "$(run 1000 "")"
finish
