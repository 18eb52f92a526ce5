#!/usr/bin/env bash
# Installs, from the distribution's packages, whatever of the build, test and
# run dependencies is missing. Quick when everything is there: it asks dpkg
# first and runs apt-get only for what is missing.
#
#   scripts/deps.sh build   what building and running the program needs
#   scripts/deps.sh test    that, plus what the tests and benchmarks need
#   scripts/deps.sh debian13  what scripts/debian13.sh needs to make a
#                           Debian 13 root and run the tests in it
set -euo pipefail

build_packages=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev libgl-dev
    # Qt's CMake files look for xkbcommon and say so at every configure.
    libxkbcommon-dev
    # Chinese fonts: a Song face for the frames, a sans face for the rest.
    fonts-arphic-uming fonts-wqy-microhei
    # Qt's own texts (context menus, message box buttons) in Chinese.
    qt6-translations-l10n
    # Qt's Wayland platform: on a Wayland desktop without it the program is
    # blurry under XWayland, or does not start where there is no XWayland.
    qt6-wayland
)
test_packages=(
    libgtest-dev libbenchmark-dev
    # Compiled objects kept between runs, whatever folder the tree is in.
    ccache
    xauth xvfb
    # The program itself on an X desktop: a window manager, and keys sent;
    # and on a Wayland one: sway, headless.
    openbox xdotool sway
    # Packaging tests: icons, the Windows resource script, the desktop entry
    # and metainfo, and the Debian package (shlibdeps needs dpkg-dev and file).
    icoutils binutils-mingw-w64-x86-64 desktop-file-utils appstream
    dpkg-dev file python3
    # Debian's policy checker on the package, hardening-check (devscripts)
    # on the program, and man for the manual pages.
    lintian devscripts man-db
    # The release files: zips with their entries sorted and timed alike.
    strip-nondeterminism
    # The Windows build and its tests: the cross compiler, GoogleTest's
    # sources, the installer's maker (NSIS), Wine with its own fonts, a
    # display with a window manager (xprop waits for it), fc-list.
    g++-mingw-w64-x86-64-posix googletest nsis wine wine64 fonts-wine x11-utils fontconfig
    # The page (scripts/web.sh): Emscripten and terser (which shortens the
    # module's loader), and the three engines of its tests: Chromium,
    # Firefox ESR, and WebKitGTK's WebDriver (with the library's
    # MiniBrowser), which runs on an Xvfb display; zlib, with which the page's
    # maker packs the module.
    emscripten terser chromium firefox-esr webkit2gtk-driver zlib1g-dev
    # The window cases' pastes on the page: the X clipboard, filled and
    # emptied from outside the browser.
    xclip
    # The page read as a screen reader reads it: a session bus, the AT-SPI
    # bus and registry, and Python's GDBus with the AT-SPI names.
    dbus-daemon at-spi2-core python3-gi gir1.2-atspi-2.0
    # The real screen reader on the window and the page: Orca speaking
    # through speech-dispatcher's espeak-ng module (into ALSA's null device),
    # and the locale sources its Chinese run is generated from.
    orca speech-dispatcher speech-dispatcher-espeak-ng espeak-ng locales
)

# Debian's archive keys (trixie's among them) check what debootstrap fetches.
debian13_packages=(debootstrap rsync debian-archive-keyring)

wanted=("${build_packages[@]}")
if [[ "${1:-build}" == test ]]; then
    wanted+=("${test_packages[@]}")
    # npm installs the page's test tools. A Node.js from outside Debian
    # (NodeSource's, packaged as nodejs too) carries its own npm, which
    # Debian's npm package would conflict with.
    if ! command -v npm >/dev/null; then
        wanted+=(nodejs npm)
    fi
fi
if [[ ${1:-build} == debian13 ]]; then
    wanted=("${debian13_packages[@]}")
fi

missing=()
for package in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
# No installer questions in the middle of the set-up. sudo resets the
# environment, so the setting goes through env on the command line itself.
apt=(env DEBIAN_FRONTEND=noninteractive apt-get)
if [[ $(id -u) -ne 0 ]]; then
    apt=(sudo "${apt[@]}")
fi
"${apt[@]}" update -q
"${apt[@]}" install -y -q --no-install-recommends "${missing[@]}"
