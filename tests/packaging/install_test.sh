#!/usr/bin/env bash
# cmake --install into a temporary prefix puts every file in place, valid
# for desktop-file-validate and appstreamcli, and each name they hold resolves.
#
#   install_test.sh BUILD_DIR ART_DIR
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=common.sh
source "$here/common.sh"
build=$1 art=$2
need desktop-file-validate appstreamcli python3

cmake --install "$build" --prefix "$scratch/usr" >"$scratch/install.log" ||
    { cat "$scratch/install.log"; fail "cmake --install failed"; finish; }
check_tree "$scratch/usr" "$art"
finish
