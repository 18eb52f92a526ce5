#!/usr/bin/env bash
# The program itself on an X desktop (Xvfb with openbox) that runs no DBus
# session bus: it starts, shows its window, and ends with status 0 when
# Alt+F4 closes it. In the sanitizer build that status is also the leak
# check's verdict.
#
#   no_session_bus_test.sh PROGRAM
set -uo pipefail
program=$1

for tool in Xvfb openbox xdotool xprop; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed (scripts/deps.sh test installs it)"
        exit 77
    fi
done

scratch=$(mktemp -d)
xvfb='' wm='' app=''
cleanup() {
    local pid
    for pid in $app $wm $xvfb; do
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    if [[ -s $scratch/openbox.log ]]; then
        echo "openbox said:"
        cat "$scratch/openbox.log"
    fi
    exit 1
}

# Waits up to 30 s for a command to succeed: on a busy machine each step
# (the server and openbox starting, the window mapped, managed, given the
# focus) may take seconds.
wait_for() {
    local tries
    for ((tries = 0; tries < 300; tries++)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

# A server of our own, which picks a free display itself (-displayfd), so
# that no other test's server can take the same number; -noreset, so that it
# does not reset when its last client leaves and start the keyboard's story
# below all over again.
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x1024x24 \
    3>"$scratch/display" </dev/null >"$scratch/xvfb.log" 2>&1 &
xvfb=$!
wait_for grep -q '^[0-9]\+$' "$scratch/display" || fail "Xvfb did not start: $(cat "$scratch/xvfb.log")"
# No bus address, and a runtime folder of our own, so that no bus is found
# there either.
mkdir -m 700 "$scratch/runtime"
DISPLAY=:$(<"$scratch/display")
export DISPLAY XDG_RUNTIME_DIR=$scratch/runtime
unset DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM

# A window manager names its check window on the root window once it runs.
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
# The window manager lists the windows it manages on the root window.
managed() { xprop -root _NET_CLIENT_LIST | grep -qiw "$(printf '0x%x' "$window")"; }
active() {
    [[ $(xdotool getactivewindow) == "$window" ]] && return 0
    xdotool windowactivate "$window"
    return 1
}

openbox --sm-disable </dev/null >"$scratch/openbox.log" 2>&1 &
wm=$!
wait_for wm_running || fail "openbox did not start"

# The first key that arrives through XTEST makes the server switch its core
# keyboard to the XTEST device and announce a new keymap to every client.
# openbox answers that by dropping all its key grabs and taking them again,
# and a key that falls in between reaches the focused window instead of the
# window manager: the F4 of an Alt+F4 sent then is lost. So one harmless key
# goes first, while nothing else runs. openbox handles its events in order,
# so by the time it has managed and activated the program's window, which
# the program maps only afterwards, it has taken its grabs again.
xdotool key shift || fail "xdotool could not send a key"

"$program" >"$scratch/program.log" 2>&1 &
app=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Vantrel2-' | head -n 1)
if [[ -z $window ]]; then
    kill -0 "$app" 2>/dev/null && state="still running" || state="ended"
    fail "no window shown within 30 s; the program has $state; it said: $(cat "$scratch/program.log");" \
        "the windows: $(xdotool search --name . 2>&1 | while read -r w; do xprop -id "$w" WM_NAME WM_STATE 2>&1; done)"
fi
if ! wait_for managed || ! wait_for active; then
    fail "the window manager did not take the window and give it the focus within 30 s"
fi
xdotool key --clearmodifiers alt+F4

for _ in $(seq 1 100); do
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$app" 2>/dev/null && fail "still running 10 s after Alt+F4"
wait "$app"
status=$?
app=''
((status == 0)) || fail "ended with status $status"
echo "started, closed by Alt+F4, status 0"
