#!/usr/bin/env bash
# The release files rebuild bit for bit: scripts/release.sh runs twice, on
# two clones of this repository's last commit in folders of different
# depth, once with SOURCE_DATE_EPOCH unset (the script takes the commit's
# date) and once with it set to that date (outside a git checkout: two
# copies of the tree, both with the environment's), each compiling everything
# (ccache off, so that no object comes from the other build); the two
# SHA256SUMS must agree, and a difference names the file. Each release file
# must also carry its licence and notices.
#
#   tests/release_test.sh
#
# It builds everything twice (some minutes); scripts/test.sh leaves it out,
# the continuous integration runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
start=$SECONDS

scripts/deps.sh test
git() { command git -c safe.directory='*' "$@"; }

work=$root/build/repro
rm -rf "$work"
near=$work/a/vantrel2
far=$work/deeper/and/deeper/b/vantrel2
# Outside a git checkout (a tree copied without its history, as into the
# Debian 13 root), the tree is copied instead, and both builds take
# SOURCE_DATE_EPOCH from the environment.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    if [[ -n $(git status --porcelain --untracked-files=no) ]]; then
        echo "release_test.sh: uncommitted changes are not in the clones; this tests the last commit" >&2
    fi
    epoch=$(git log -1 --format=%ct)
    unset_epoch=(-u SOURCE_DATE_EPOCH)
    for tree in "$near" "$far"; do
        mkdir -p "$(dirname "$tree")"
        git clone --quiet --shared "$root" "$tree"
    done
else
    epoch=${SOURCE_DATE_EPOCH:?not a git checkout: set SOURCE_DATE_EPOCH}
    unset_epoch=(SOURCE_DATE_EPOCH="$epoch")
    for tree in "$near" "$far"; do
        mkdir -p "$tree"
        tar -c --exclude=./build --exclude=node_modules . | tar -x -C "$tree"
    done
fi
# The two builds run side by side: each has stretches on one core (its
# configure steps, links and packing) that the other fills. Output is
# kept; only the end of it is shown when a build fails.
build() {
    local tree=$1
    shift
    (cd "$tree" && env "$@" CCACHE_DISABLE=1 scripts/release.sh) >"$tree.log" 2>&1
}
trees=("$near" "$far") builds=()
build "$near" "${unset_epoch[@]}" &
builds+=($!)
build "$far" SOURCE_DATE_EPOCH="$epoch" &
builds+=($!)
built=true
for i in 0 1; do
    if ! wait "${builds[i]}"; then
        tail -n 40 "${trees[i]}.log"
        echo "FAIL: scripts/release.sh failed in ${trees[i]} (log: ${trees[i]}.log)" >&2
        built=false
    fi
done
$built || exit 1

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
sums_near=$near/build/dist/files/SHA256SUMS sums_far=$far/build/dist/files/SHA256SUMS
while read -r sum name; do
    other=$(awk -v name="$name" '$2 == name { print $1 }' "$sums_far")
    if [[ -z $other ]]; then
        fail "$name is made in $near only"
    elif [[ $other != "$sum" ]]; then
        fail "$name differs between the two builds ($sum, $other): compare" \
            "$near/build/dist/files/$name and $far/build/dist/files/$name (diffoscope shows how)"
    fi
done <"$sums_near"
while read -r _ name; do
    grep -q "  $name\$" "$sums_near" || fail "$name is made in $far only"
done <"$sums_far"
# The .deb, the Windows zip and installer, the page and its zip.
readonly kReleaseFiles=5
(($(wc -l <"$sums_near") == kReleaseFiles)) ||
    fail "$(wc -l <"$sums_near") release files instead of $kReleaseFiles"

# The licence and the notices in each release file.
files=$near/build/dist/files
unpacked=$work/unpacked
mkdir -p "$unpacked/deb" "$unpacked/win64" "$unpacked/web"
dpkg-deb -x "$files"/vantrel2_*.deb "$unpacked/deb"
grep -q '^License: Expat$' "$unpacked/deb/usr/share/doc/vantrel2/copyright" ||
    fail "the .deb's copyright file names no Expat (MIT) licence"
(cd "$unpacked/win64" && cmake -E tar xf "$files"/vantrel2-*-win64.zip)
grep -q 'MIT License' "$unpacked/win64/LICENSE.txt" || fail "the Windows zip's LICENSE.txt is not the MIT licence"
grep -q 'winpthreads' "$unpacked/win64/THIRD-PARTY-NOTICES.txt" || fail "the Windows zip's notices lack winpthreads"
(cd "$unpacked/web" && cmake -E tar xf "$files"/vantrel2-*-web.zip)
for page in "$files/vantrel2.html" "$unpacked/web/vantrel2.html"; do
    head -c 4096 "$page" | grep -q 'SPDX-License-Identifier: MIT' || fail "$page names no MIT licence at its head"
    head -c 4096 "$page" | grep -q 'Rich Felker' || fail "$page lacks musl's notice"
done

echo "Release files built twice in $((SECONDS - start)) s:"
cat "$sums_near"
if ((failures > 0)); then
    echo "$failures check(s) failed; the builds are kept in $work" >&2
    exit 1
fi
rm -rf "$work"
echo "all checks passed"
