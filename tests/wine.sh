#!/usr/bin/env bash
# Runs the Windows test programs under Wine as a desktop would show them: on
# an Xvfb display of their own with openbox managing the windows, in a Wine
# prefix of their own under the build folder.
#
#   wine.sh start DIR                 make the prefix DIR/prefix (once), then
#                                     start Xvfb, openbox and a wineserver
#                                     that stays up between programs
#   wine.sh run DIR PROGRAM [ARG...]  run PROGRAM there; exits with its code
#   wine.sh stop DIR                  stop what start started
#
# CTest runs start and stop as the fixture around the Windows tests. A run
# with nothing started (by hand, or one test picked out of CTest without its
# fixture) starts everything for itself and stops it afterwards.
#
# With VANTREL2_WINE_PREFIX=defaults the prefix is left as Wine makes it: no
# fonts copied, no faces replaced, as a user who has just installed Wine
# has it. With VANTREL2_WINE_DPI=N the prefix's system dpi is N (96 unless
# set) and the screen is as much larger, as a screen of that density is.
# Give the same settings to start, run and stop.
set -euo pipefail

usage() {
    sed -n '6,10s/^# \{0,1\}//p' "$0" >&2
    exit 2
}
(($# >= 2)) || usage
command=$1
mkdir -p "$2"
dir=$(cd "$2" && pwd)
shift 2

export WINEPREFIX=$dir/prefix
export WINEDEBUG=-all
# No Mono or Gecko installer dialog, no menu entries written to $HOME, and no
# debugger waiting on the display for a program that crashes: it fails at once.
export WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe,winedbg.exe=d'
# Wine turns command lines and file names into UTF-16 through the C library's
# locale: a UTF-8 one that every system has.
export LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY

# The window asks for its frames' face by its Chinese name; a Windows system
# has it, Wine gets it from the Song face that fonts-arphic-uming installs.
readonly kReplacements=(
    '宋体|AR PL UMing CN'
    'SimSun|AR PL UMing CN'
)
# Wine's own fonts (fonts-wine): Marlett draws the title bar's buttons, Tahoma
# stands behind the dialog font names. Debian's Wine does not find them in
# its data folder, so the prefix gets a copy in C:\windows\Fonts.
readonly kWineFonts=(/usr/share/wine/fonts /usr/lib/x86_64-linux-gnu/wine/fonts)
readonly kDpi=${VANTREL2_WINE_DPI:-96}
[[ $kDpi =~ ^[1-9][0-9]*$ ]] || { echo "wine.sh: VANTREL2_WINE_DPI=$kDpi is not a dpi" >&2; exit 2; }
readonly kScreen=$((1280 * kDpi / 96))x$((1024 * kDpi / 96))x24

die() {
    echo "wine.sh: $*" >&2
    exit 1
}

alive() {
    local pid
    [[ -f $dir/$1.pid ]] && pid=$(<"$dir/$1.pid") && kill -0 "$pid" 2>/dev/null
}

# Waits up to 30 s for a command to succeed: on a busy machine the server
# or openbox may take seconds to start.
wait_for() {
    local tries
    for ((tries = 0; tries < 300; tries++)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

# Background processes get no descriptor of the caller: CTest waits for its
# test's output pipes to close, and would wait for Xvfb. -noreset: the server
# stays as it is between programs, even when a moment comes with no client.
start_xvfb() {
    rm -f "$dir/display"
    Xvfb -displayfd 3 -noreset -screen 0 "$kScreen" -nolisten tcp 3>"$dir/display" \
        </dev/null >"$dir/xvfb.log" 2>&1 &
    echo $! >"$dir/xvfb.pid"
    wait_for grep -q '^[0-9]\+$' "$dir/display" || die "Xvfb did not start: $(cat "$dir/xvfb.log")"
}

start_openbox() {
    openbox --sm-disable </dev/null >"$dir/openbox.log" 2>&1 &
    echo $! >"$dir/openbox.pid"
    wait_for wm_running || die "openbox did not start: $(cat "$dir/openbox.log")"
}

# A window manager names its check window on the root window once it runs.
wm_running() {
    xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'
}

defaults() {
    [[ ${VANTREL2_WINE_PREFIX:-} == defaults ]]
}

# What the prefix was made from; a prefix made otherwise is made again.
recipe() {
    wine --version
    if defaults; then
        echo "Wine's defaults"
    else
        printf '%s\n' "${kReplacements[@]}"
    fi
    ((kDpi == 96)) || echo "$kDpi dpi"
}

# Making a prefix takes Wine a quarter of a minute, copying one a fraction of
# a second: each recipe's prefix is made once for this user, kept in their
# cache, and copied from there into every build folder (a fresh clone's too).
readonly kCache=${XDG_CACHE_HOME:-$HOME/.cache}/vantrel2/wine-prefixes

make_prefix() {
    if [[ -f $WINEPREFIX/vantrel2-recipe && $(<"$WINEPREFIX/vantrel2-recipe") == "$(recipe)" ]]; then
        return
    fi
    # The old prefix's server goes first: a new prefix may get the old one's
    # inode, and with it the old server's socket.
    if [[ -d $WINEPREFIX ]]; then
        wineserver -k 2>/dev/null || true
        wineserver -w
    fi
    rm -rf "$WINEPREFIX"
    local kept
    kept=$kCache/$(recipe | sha256sum | cut -c1-16)
    if [[ -f $kept/vantrel2-recipe && $(<"$kept/vantrel2-recipe") == "$(recipe)" ]]; then
        cp -a "$kept" "$WINEPREFIX"
        return
    fi
    new_prefix
    # Into the cache whole or not at all: a copy under another name, then
    # renamed (another build may have put one there meanwhile: it is as good).
    mkdir -p "$kCache"
    local copy
    copy=$(mktemp -d "$kCache/new.XXXXXX")
    cp -a "$WINEPREFIX/." "$copy"
    mv -T "$copy" "$kept" 2>/dev/null || rm -rf "$copy"
}

new_prefix() {
    local fonts found=
    if ! defaults; then
        for fonts in "${kWineFonts[@]}"; do
            [[ -f $fonts/marlett.ttf ]] && found=$fonts
        done
        [[ -n $found ]] || die "Wine's marlett.ttf is missing (scripts/deps.sh test installs fonts-wine)"
        fc-list 'AR PL UMing CN' | grep -q . || die "no AR PL UMing CN (scripts/deps.sh installs fonts-arphic-uming)"
    fi

    # Each program starts with no server running, and the registry reaches
    # the disk when the server ends. A program that connected to a server
    # just as it ended on its own, a few seconds after its last program, would
    # die.
    wineboot -i </dev/null >>"$dir/wine.log" 2>&1 || die "wineboot failed: $(cat "$dir/wine.log")"
    wineserver -w
    if ! defaults; then
        cp "$found"/* "$WINEPREFIX/drive_c/windows/Fonts/"
        local replacement
        for replacement in "${kReplacements[@]}"; do
            wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "${replacement%%|*}" /t REG_SZ \
                /d "${replacement#*|}" /f </dev/null >>"$dir/wine.log" 2>&1 ||
                die "cannot map ${replacement%%|*} to ${replacement#*|}: $(cat "$dir/wine.log")"
            wineserver -w
        done
    fi
    if ((kDpi != 96)); then
        wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$kDpi" /f \
            </dev/null >>"$dir/wine.log" 2>&1 || die "cannot set $kDpi dpi: $(cat "$dir/wine.log")"
        wineserver -w
    fi
    recipe >"$WINEPREFIX/vantrel2-recipe"
}

start() {
    alive xvfb || start_xvfb
    DISPLAY=:$(<"$dir/display")
    export DISPLAY
    alive openbox || start_openbox
    make_prefix
    # One server for every program of the run: each then starts in a fraction
    # of the time that a server of its own would take. It fails when a server
    # runs already, most likely the one an earlier start left.
    wineserver -p </dev/null >>"$dir/wine.log" 2>&1 || true
}

stop() {
    if wineserver -k 2>/dev/null; then
        wineserver -w
    fi
    local name
    for name in openbox xvfb; do
        if alive "$name"; then
            kill "$(<"$dir/$name.pid")"
        fi
        rm -f "$dir/$name.pid"
    done
    rm -f "$dir/display"
}

case $command in
start | stop)
    # One caller at a time. flock -o keeps the lock out of what start leaves
    # running, so that it ends with this call.
    if [[ -z ${VANTREL2_WINE_LOCKED:-} ]]; then
        VANTREL2_WINE_LOCKED=1 exec flock -o "$dir/lock" "$0" "$command" "$dir"
    fi
    "$command"
    ;;
run)
    (($# >= 1)) || usage
    if ! alive xvfb || ! alive openbox; then
        trap '"$0" stop "$dir"' EXIT
        "$0" start "$dir"
    fi
    DISPLAY=:$(<"$dir/display")
    export DISPLAY
    # The program's output goes through a file: Wine starts its desktop and
    # services from the first program that needs them, and those keep the
    # program's descriptors open for as long as the server lives.
    output=$(mktemp "$dir/output.XXXXXX")
    status=0
    wine "$@" </dev/null >"$output" 2>&1 || status=$?
    cat "$output"
    rm -f "$output"
    exit "$status"
    ;;
*) usage ;;
esac
