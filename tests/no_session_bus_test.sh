#!/usr/bin/env bash
# The program itself on an X desktop (Xvfb with openbox) that runs no DBus
# session bus: it starts, shows its window, and ends with status 0 when
# Alt+F4 closes it. In the sanitizer build that status is also the leak
# check's verdict.
#
#   no_session_bus_test.sh PROGRAM
set -uo pipefail
program=$1

for tool in xvfb-run openbox xdotool xprop; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed (scripts/deps.sh test installs it)"
        exit 77
    fi
done

if [[ -z ${VANTREL2_IN_XVFB:-} ]]; then
    # No bus address, and a runtime folder of our own, so that no bus is
    # found there either.
    runtime=$(mktemp -d)
    trap 'rm -rf "$runtime"' EXIT
    env -u DBUS_SESSION_BUS_ADDRESS -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$runtime" \
        VANTREL2_IN_XVFB=1 xvfb-run -a "$0" "$@"
    exit
fi

# Waits up to 30 s for a command to succeed: on a busy machine each step
# (openbox starting, the window mapped, managed, given the focus) may take
# seconds, and Alt+F4 pressed before the last goes nowhere.
wait_for() {
    local tries
    for ((tries = 0; tries < 300; tries++)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}
# A window manager names its check window on the root window once it runs.
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
# The window manager lists the windows it manages on the root window.
managed() { xprop -root _NET_CLIENT_LIST | grep -qiw "$(printf '0x%x' "$window")"; }
active() {
    [[ $(xdotool getactivewindow) == "$window" ]] && return 0
    xdotool windowactivate "$window"
    return 1
}

openbox >/dev/null 2>&1 &
wm=$!
trap 'kill $wm 2>/dev/null' EXIT
if ! wait_for wm_running; then
    echo "FAIL: openbox did not start"
    exit 1
fi

"$program" &
app=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Vantrel2-' | head -n 1)
if [[ -z $window ]]; then
    echo "FAIL: no window shown"
    kill "$app" 2>/dev/null
    exit 1
fi
if ! wait_for managed || ! wait_for active; then
    echo "FAIL: the window manager did not take the window and give it the focus within 30 s"
    kill "$app" 2>/dev/null
    exit 1
fi
xdotool key --clearmodifiers alt+F4

for _ in $(seq 1 100); do
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$app" 2>/dev/null; then
    echo "FAIL: still running 10 s after Alt+F4"
    kill "$app"
    exit 1
fi
wait "$app"
status=$?
if ((status != 0)); then
    echo "FAIL: ended with status $status"
    exit 1
fi
echo "started, closed by Alt+F4, status 0"
