#!/usr/bin/env bash
# Installs, from the distribution's packages, whatever of the build, test and
# run dependencies is missing. Quick when everything is there: it asks dpkg
# first and runs apt-get only for what is missing.
#
#   scripts/deps.sh build   what building and running the program needs
#   scripts/deps.sh test    that, plus what the tests and benchmarks need
set -euo pipefail

build_packages=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev libgl-dev
    # Chinese fonts: a Song face for the frames, a sans face for the rest.
    fonts-arphic-uming fonts-wqy-microhei
)
test_packages=(
    libgtest-dev libbenchmark-dev
    xauth xvfb
    # Packaging tests: icons, the Windows resource script, the desktop entry
    # and metainfo, and the Debian package (shlibdeps needs dpkg-dev and file).
    icoutils binutils-mingw-w64-x86-64 desktop-file-utils appstream
    dpkg-dev file python3
    # The Windows build and its tests: the cross compiler, GoogleTest's
    # sources, Wine with its own fonts, a display with a window manager
    # (xprop waits for it), fc-list.
    g++-mingw-w64-x86-64-posix googletest wine wine64 fonts-wine openbox x11-utils fontconfig
)

wanted=("${build_packages[@]}")
if [[ "${1:-build}" == test ]]; then
    wanted+=("${test_packages[@]}")
fi

missing=()
for package in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
