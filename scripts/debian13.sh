#!/usr/bin/env bash
# Runs a command in a Debian 13 ("trixie") root, as on a fresh Debian 13
# machine, so that the README's commands are tried on both releases from one
# Debian 12 machine. Needs root (or sudo); installs debootstrap and rsync.
#
#   scripts/debian13.sh run CMD [ARG...]  CMD, as root, in a copy of this work
#                                         tree at /root/vantrel2 in the root
#   scripts/debian13.sh deb-check DEB     installs DEB (a package built on
#                                         Debian 12) there with apt-get, starts
#                                         the installed program on an X display,
#                                         closes it, expects status 0, and
#                                         purges the package again
#
# The root is kept between runs in /var/cache/vantrel2/debian13 (or
# VANTREL2_DEBIAN13_ROOT), with the build folders made inside it: a second
# run rebuilds only what changed. It is made again, with debootstrap from
# Debian's archive, when it is missing, broken or older than a week. What a
# run mounts lives in a mount and PID namespace of its own: nothing stays
# mounted or running when it ends or is killed.
set -euo pipefail
if (($(id -u) != 0)); then
    exec sudo --preserve-env=VANTREL2_DEBIAN13_ROOT,CI,TERM,LANG "$(realpath "$0")" "$@"
fi
cd "$(dirname "$0")/.."

root=${VANTREL2_DEBIAN13_ROOT:-/var/cache/vantrel2/debian13}
readonly kSuite=trixie
readonly kMirror=http://deb.debian.org/debian
readonly kSecurity=http://deb.debian.org/debian-security
# Debian 12's debian-archive-keyring holds trixie's keys too
# (debian-archive-trixie-*.gpg): debootstrap checks the Release file with it.
readonly kKeyring=/usr/share/keyrings/debian-archive-keyring.gpg
readonly kIncluded=git,ca-certificates,sudo
readonly kMaxAgeDays=7
readonly kTree=/root/vantrel2
readonly kPath=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin

usage() {
    sed -n '6,13s/^# \{0,1\}//p' "$0" >&2
    exit 2
}

# One line that says what failed, then out.
die() {
    echo "debian13: $*" >&2
    exit 1
}

scripts/deps.sh debian13

stamp() { echo "$1/etc/vantrel2-root-made"; }

usable() {
    local made
    [[ -f $(stamp "$root") ]] || return 1
    made=$(head -n 1 "$(stamp "$root")")
    [[ $made =~ ^[0-9]+$ ]] || return 1
    (($(date +%s) - made < kMaxAgeDays * 86400)) || return 1
    chroot "$root" /usr/bin/env -i PATH="$kPath" dpkg-query -W apt >/dev/null 2>&1
}

make_root() {
    local parent log fresh
    parent=$(dirname "$root")
    mkdir -p "$parent"
    log=$parent/$(basename "$root").log
    # What a run killed while making it left behind.
    rm -rf --one-file-system "$root".new.* "$root".old.*
    fresh=$(mktemp -d "$root.new.XXXXXX")
    # mktemp's folder is its owner's alone; a root's / is everyone's.
    chmod 755 "$fresh"
    echo "debian13: making the Debian 13 root in $root (log: $log)"
    if ! debootstrap --variant=minbase --include="$kIncluded" --keyring="$kKeyring" \
        "$kSuite" "$fresh" "$kMirror" >"$log" 2>&1; then
        rm -rf --one-file-system "$fresh"
        die "could not make the Debian 13 root: debootstrap failed (see $log)"
    fi
    rm -f "$fresh/etc/apt/sources.list"
    cat >"$fresh/etc/apt/sources.list.d/debian.sources" <<EOF
Types: deb
URIs: $kMirror
Suites: $kSuite $kSuite-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: $kSecurity
Suites: $kSuite-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    # No service starts inside the root when a package is installed.
    printf '#!/bin/sh\nexit 101\n' >"$fresh/usr/sbin/policy-rc.d"
    chmod +x "$fresh/usr/sbin/policy-rc.d"
    cp /etc/resolv.conf "$fresh/etc/resolv.conf"
    if ! in_root "$fresh" / bash -c 'apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get -y -q upgrade' \
        >>"$log" 2>&1; then
        rm -rf --one-file-system "$fresh"
        die "could not make the Debian 13 root: apt-get upgrade failed (see $log)"
    fi
    date +%s >"$(stamp "$fresh")"
    date -u '+made %F %T UTC' >>"$(stamp "$fresh")"
    if [[ -e $root ]]; then
        mv "$root" "$root.old.$$"
        rm -rf --one-file-system "$root.old.$$"
    fi
    mv "$fresh" "$root"
}

# in_root ROOT DIR CMD...: CMD in ROOT, from DIR, with a clean environment,
# its mounts in a private mount namespace and its processes in a PID
# namespace of their own, which ends with it, or with this script however
# that ends: unshare is killed when its parent dies, and takes its child, the
# namespace's first process, along.
in_root() {
    local dir=$1 workdir=$2
    shift 2
    local environment=(PATH="$kPath" HOME=/root TERM="${TERM:-dumb}")
    # The caller's locale, or none, as on a fresh machine: the tests must
    # pass either way.
    [[ -n ${LANG:-} ]] && environment+=(LANG="$LANG")
    [[ -n ${CI:-} ]] && environment+=(CI="$CI")
    # shellcheck disable=SC2016
    setpriv --pdeathsig KILL unshare --mount --propagation private --pid --fork --kill-child \
        bash -euc '
            dir=$1
            shift
            mount -t proc proc "$dir/proc"
            mount --rbind /sys "$dir/sys"
            mount --rbind /dev "$dir/dev"
            mount -t tmpfs -o mode=1777 tmpfs "$dir/dev/shm"
            mount -t tmpfs -o mode=1777 tmpfs "$dir/tmp"
            exec chroot "$dir" /usr/bin/env -i "$@"
        ' bash "$dir" "${environment[@]}" /bin/bash -c 'cd "$0" && exec "$@"' "$workdir" "$@"
}

# The work tree's files (tracked, and new ones not ignored) into the root,
# compared by content, so that unchanged files keep their times and the build
# folders in the root rebuild only what changed.
copy_tree() {
    local list
    list=$(mktemp)
    # Through sudo, git runs as root in a user's clone, which it trusts only
    # when told to.
    git -c safe.directory="$PWD" ls-files -co --exclude-standard -z |
        while IFS= read -r -d '' file; do
            [[ -e $file ]] && printf '/%s\n' "$file"
        done >"$list"
    mkdir -p "$root$kTree"
    # The build folders and the npm tools that the root's own runs installed
    # stay there: a command run after the tree was copied again
    # (scripts/soak.sh, say) needs them as they were.
    rsync -a --checksum --delete --delete-excluded --prune-empty-dirs \
        --filter='P /build/' --filter='- /build/' \
        --filter='P node_modules/' --filter='- node_modules/' \
        --include-from="$list" --include='*/' --exclude='*' ./ "$root$kTree/"
    rm -f "$list"
}

# The root, made first when it is not usable. One run at a time makes it.
ensure_root() {
    mkdir -p "$(dirname "$root")"
    exec 9>"$root.lock"
    flock 9
    if ! usable; then
        make_root
    fi
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    trust_machine_authorities
}

# The certificate authorities that this machine's administrator added (a
# proxy's, say) go into the root's store too, so that what reaches a registry
# over TLS here (npm ci) reaches it there. Debian's Node and npm read that
# store.
trust_machine_authorities() {
    local mine=/usr/local/share/ca-certificates
    [[ -d $mine ]] || return 0
    mkdir -p "$root$mine"
    if ! diff -rq "$mine" "$root$mine" >/dev/null 2>&1; then
        rsync -a --delete "$mine/" "$root$mine/"
        local log
        log=$(in_root "$root" / update-ca-certificates --fresh 2>&1) ||
            die "could not add this machine's certificate authorities to the root: ${log##*$'\n'}"
    fi
}

(($# >= 1)) || usage
command=$1
shift
case $command in
run)
    (($# >= 1)) || usage
    ensure_root
    copy_tree
    in_root "$root" "$kTree" "$@"
    ;;
deb-check)
    if (($# != 1)) || [[ ! -f $1 ]]; then usage; fi
    ensure_root
    copy_tree
    mkdir -p "$root/root/deb-check"
    rm -f "$root"/root/deb-check/*.deb
    cp "$1" "$root/root/deb-check/"
    # shellcheck disable=SC2016
    in_root "$root" "$kTree" bash -euc '
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -q
        apt-get install -y -q --no-install-recommends xvfb xauth openbox xdotool x11-utils
        apt-get install -y -q /root/deb-check/*.deb
        status=0
        tests/no_session_bus_test.sh /usr/bin/vantrel2 || status=$?
        apt-get purge -y -q vantrel2
        apt-get autoremove -y -q --purge
        rm -rf /root/deb-check
        exit "$status"
    '
    ;;
*) usage ;;
esac
