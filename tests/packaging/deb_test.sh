#!/usr/bin/env bash
# cpack -G DEB makes a package of the built tree: its file list holds the
# program and everything of the desktop, its control fields depend on the
# packages that ship the libraries it links (from shlibdeps, whatever this
# release calls them), the Chinese fonts and Qt's Chinese texts, it
# recommends fcitx5's Qt 6 module for typing Chinese and Qt's Wayland
# platform for Wayland desktops, and its contents, unpacked with no build
# tree in sight, are a valid, self-contained install; its copyright file is
# the MIT licence in Debian's machine-readable form, its changelog names the
# package's version, and the program has no .comment section.
#
#   deb_test.sh BUILD_DIR ART_DIR LICENSE
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=common.sh
source "$here/common.sh"
build=$1 art=$2 license=$3
need cpack dpkg-deb dpkg-parsechangelog dpkg-shlibdeps dpkg-architecture file readelf desktop-file-validate appstreamcli python3 man

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log"; fail "cpack -G DEB failed"; finish; }
debs=("$scratch"/out/vantrel2_1.03.0001_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || { ls "$scratch/out"; fail "no vantrel2_1.03.0001 package"; finish; }
deb=${debs[0]}

contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
expected=(./usr/bin/vantrel2 "./usr/share/applications/$kAppId.desktop" "./usr/share/metainfo/$kMetainfo"
    ./usr/share/doc/vantrel2/copyright ./usr/share/doc/vantrel2/changelog.gz
    ./usr/share/man/man1/vantrel2.1.gz ./usr/share/man/zh_CN/man1/vantrel2.1.gz)
for size in "${kHicolorSizes[@]}"; do
    expected+=("./usr/share/icons/hicolor/${size}x$size/apps/$kAppId.png")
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
if readelf -S "$program" | grep -qF ' .comment '; then
    fail "the packaged program keeps its .comment section"
fi
missing=$(ldd "$program" | grep 'not found' || true)
[[ -z $missing ]] || fail "the packaged program misses libraries: $missing"

# The copyright file, read as Debian's format: one Files: * paragraph with
# the holder of LICENSE and its Expat (MIT) text, word for word.
copyright=$scratch/root/usr/share/doc/vantrel2/copyright
if [[ -f $copyright ]]; then
    python3 - "$copyright" "$license" <<'PY' || fail "the copyright file is not LICENSE in Debian's format"
import re, sys
paragraphs = [p for p in open(sys.argv[1], encoding="utf-8").read().split("\n\n") if p.strip()]
fields = []
for paragraph in paragraphs:
    entry, key = {}, None
    for line in paragraph.split("\n"):
        if line.startswith(" "):
            entry[key] += "\n" + line[1:]
        else:
            key, _, value = line.partition(":")
            entry[key] = value.strip()
    fields.append(entry)
header, files = fields[0], fields[1:]
assert header["Format"] == "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/", header
assert [f["Files"] for f in files] == ["*"], files
license = open(sys.argv[2], encoding="utf-8").read()
holder = re.search(r"^Copyright \(c\) (.+)$", license, re.M).group(1)
assert files[0]["Copyright"] == holder, (files[0]["Copyright"], holder)
name, _, text = files[0]["License"].partition("\n")
assert name == "Expat", name
text = "\n".join("" if line == "." else line for line in text.split("\n"))
assert text.strip() in license, "the licence text differs from LICENSE"
PY
fi
# The changelog's newest entry is this version, in Debian's changelog form.
changelog=$scratch/root/usr/share/doc/vantrel2/changelog.gz
if [[ -f $changelog ]]; then
    top=$(gzip -dc "$changelog" | head -n 1)
    [[ $top =~ ^vantrel2\ \(1\.03\.0001\)\ [a-z]+\;\ urgency=[a-z]+$ ]] ||
        fail "the changelog's newest entry is '$top'"
    gzip -dc "$changelog" >"$scratch/changelog"
    [[ $(dpkg-parsechangelog -l "$scratch/changelog" -S Version) == 1.03.0001 ]] ||
        fail "dpkg-parsechangelog does not read version 1.03.0001 from the changelog"
fi

finish
