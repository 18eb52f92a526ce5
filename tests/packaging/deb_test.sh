#!/usr/bin/env bash
# cpack -G DEB makes a package of the built tree: its file list holds the
# program and everything of the desktop, its control fields depend on the
# packages that ship the libraries it links (from shlibdeps, whatever this
# release calls them), the Chinese fonts and Qt's Chinese texts, it
# recommends fcitx5's Qt 6 module for typing Chinese and Qt's Wayland
# platform for Wayland desktops, and its contents, unpacked with no build
# tree in sight, are a valid, self-contained install.
#
#   deb_test.sh BUILD_DIR ART_DIR
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=common.sh
source "$here/common.sh"
build=$1 art=$2
need cpack dpkg-deb dpkg-shlibdeps dpkg-architecture file readelf desktop-file-validate appstreamcli python3

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log"; fail "cpack -G DEB failed"; finish; }
debs=("$scratch"/out/vantrel2_1.03.0001_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || { ls "$scratch/out"; fail "no vantrel2_1.03.0001 package"; finish; }
deb=${debs[0]}

contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
expected=(./usr/bin/vantrel2 ./usr/share/applications/vantrel2.desktop "./usr/share/metainfo/$kMetainfo")
for size in "${kHicolorSizes[@]}"; do
    expected+=("./usr/share/icons/hicolor/${size}x$size/apps/vantrel2.png")
done
for file in "${expected[@]}"; do
    grep -qxF "$file" <<<"$contents" || fail "the package lacks $file"
done

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == vantrel2 ]] || fail "Package is '$(field Package)'"
[[ $(field Version) == 1.03.0001 ]] || fail "Version is '$(field Version)'"
[[ -n $(field Section) ]] || fail "no Section"
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^\>@]+@[^\>]+\>$ ]] || fail "Maintainer '$(field Maintainer)' is not 'Name <address>'"
[[ -n $(field Description) ]] || fail "no Description"
depends=$(field Depends)
# One package of a comma-separated relation field, with or without a version.
lists() { [[ ,$1, =~ [,\ ]${2}[\ ,] ]]; }
for package in fonts-arphic-uming fonts-wqy-microhei qt6-translations-l10n; do
    lists "$depends" "$package" || fail "Depends lacks $package: $depends"
done
# Recommended, not required: the program runs without an input method, and
# on an X desktop without Qt's Wayland platform.
recommends=$(field Recommends)
for package in fcitx5-frontend-qt6 qt6-wayland; do
    lists "$recommends" "$package" || fail "Recommends lacks $package: $recommends"
    ! lists "$depends" "$package" || fail "Depends requires $package: $depends"
done

dpkg-deb -x "$deb" "$scratch/root"
check_tree "$scratch/root/usr" "$art"
program=$scratch/root/usr/bin/vantrel2

# Every library the program links (Qt's among them) comes from a package
# that Depends names, by the name the package has on this release or by one
# it provides: Debian 13's libqt6core6t64 provides libqt6core6.
named() { tr ',|' '\n' <<<"$1" | sed 's/(.*//; s/[[:space:]]//g' | grep -v '^$' || true; }
depended=$(named "$depends" | sort -u)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
shipping() {
    local owner
    for owner in $(dpkg-query -S "*/$multiarch/$1" 2>/dev/null | sed 's/: [^:]*$//; s/,/ /g'); do
        owner=${owner%%:*}
        echo "$owner"
        named "$(dpkg-query -W -f='${Provides}' "$owner")"
    done | sort -u
}
needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
for library in libQt6Core.so.6 libQt6Widgets.so.6; do
    grep -qxF "$library" <<<"$needed" || fail "the program does not link $library"
done
for library in $needed; do
    names=$(shipping "$library")
    if [[ -z $names ]]; then
        fail "no installed package ships $library"
    elif [[ -z $(comm -12 <(echo "$names") <(echo "$depended")) ]]; then
        fail "Depends names no package that ships $library (${names//$'\n'/ }): $depends"
    fi
done
if readelf -d "$program" | grep -E 'RPATH|RUNPATH'; then
    fail "the packaged program keeps a run path into the build tree"
fi
if readelf -S "$program" | grep -q '\.debug_info'; then
    fail "the packaged program is not stripped"
fi
missing=$(ldd "$program" | grep 'not found' || true)
[[ -z $missing ]] || fail "the packaged program misses libraries: $missing"

finish
