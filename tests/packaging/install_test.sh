#!/usr/bin/env bash
# cmake --install into a temporary prefix puts every file in place, valid
# for desktop-file-validate and appstreamcli, and each name they hold
# resolves; an install over one made under the old names (vantrel2.desktop,
# vantrel2.png) leaves no second menu entry or icon behind.
#
#   install_test.sh BUILD_DIR ART_DIR
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=common.sh
source "$here/common.sh"
build=$1 art=$2
need desktop-file-validate appstreamcli python3 man

stale=("$scratch/usr/share/applications/vantrel2.desktop" "$scratch/usr/share/icons/hicolor/32x32/apps/vantrel2.png")
for file in "${stale[@]}"; do
    mkdir -p "$(dirname "$file")"
    echo old >"$file"
done
cmake --install "$build" --prefix "$scratch/usr" >"$scratch/install.log" ||
    { cat "$scratch/install.log"; fail "cmake --install failed"; finish; }
check_tree "$scratch/usr" "$art"
for file in "${stale[@]}"; do
    [[ ! -e $file ]] || fail "the old ${file#"$scratch/"} is left beside the new one"
done
finish
