#!/usr/bin/env bash
# The program itself on a Wayland desktop with no X server at all: sway,
# headless, without XWayland, its windows floating as on GNOME or KDE, at
# output scale SCALE (a whole number). The program must take Qt's Wayland
# platform (qt6-wayland; without it Qt finds no platform and aborts), show
# its window with app id vantrel2 (its desktop entry) at the layout's client
# size of 690 x 244 logical pixels, drawn at SCALE times that (sharp, not
# upscaled), and end with status 0 when the compositor closes it
# (xdg_toplevel close, as sway's kill sends). In the sanitizer build that
# status is also the leak check's verdict.
#
#   wayland_test.sh PROGRAM [SCALE]
set -uo pipefail
program=$1 scale=${2:-1}
width=690 height=244

for tool in sway swaymsg python3; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed (scripts/deps.sh test installs it)"
        exit 77
    fi
done
# sway refuses to run as root: as root, it runs as nobody.
as_compositor=()
if (($(id -u) == 0)); then
    if ! command -v setpriv >/dev/null; then
        echo "SKIP: setpriv is not installed (util-linux)"
        exit 77
    fi
    as_compositor=(setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups)
fi

# The compositor's runtime folder, and the session's, where the program
# finds the compositor's socket under WAYLAND_DISPLAY as in a real session.
compositor=$(mktemp -d)
session=$(mktemp -d)
sway_pid='' app=''
cleanup() {
    [[ -n $app ]] && kill "$app" 2>/dev/null
    [[ -n $sway_pid ]] && kill "$sway_pid" 2>/dev/null && wait "$sway_pid" 2>/dev/null
    rm -rf "$compositor" "$session"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    if [[ -s $session/program.log ]]; then
        echo "--- the program's output (protocol lines left out):"
        grep -v '^\[ *[0-9.]*\] ' "$session/program.log" | tail -n 40
    fi
    echo "--- sway's output:"
    tail -n 20 "$compositor/sway.log"
    exit 1
}

cat >"$compositor/config" <<EOF
xwayland disable
output * resolution 1920x1080 scale $scale
for_window [shell=".*"] floating enable
EOF
if ((${#as_compositor[@]} > 0)); then
    chown -R "$(id -u nobody):$(id -g nobody)" "$compositor"
fi
env -i PATH="$PATH" HOME="$compositor" XDG_RUNTIME_DIR="$compositor" \
    WLR_BACKENDS=headless WLR_RENDERER=pixman \
    "${as_compositor[@]}" sway -c "$compositor/config" >"$compositor/sway.log" 2>&1 &
sway_pid=$!

display='' ipc=''
for _ in $(seq 1 100); do
    display=$(cd "$compositor" && find . -maxdepth 1 -name 'wayland-*' -type s -printf '%f\n' | head -n 1)
    ipc=$(find "$compositor" -maxdepth 1 -name 'sway-ipc.*.sock' -type s | head -n 1)
    [[ -n $display && -n $ipc ]] && break
    kill -0 "$sway_pid" 2>/dev/null || fail "sway did not start"
    sleep 0.1
done
[[ -n $display && -n $ipc ]] || fail "sway made no sockets within 10 s"
ln -s "$compositor/$display" "$session/$display"
export SWAYSOCK=$ipc

# What a Wayland session sets, and nothing of X.
env -u DISPLAY -u QT_QPA_PLATFORM -u DBUS_SESSION_BUS_ADDRESS \
    -u QT_SCALE_FACTOR -u QT_SCREEN_SCALE_FACTORS -u QT_WAYLAND_SHELL_INTEGRATION \
    XDG_SESSION_TYPE=wayland XDG_RUNTIME_DIR="$session" WAYLAND_DISPLAY="$display" \
    WAYLAND_DEBUG=client "$program" >"$session/program.log" 2>&1 &
app=$!

# The program's window as sway sees it: app id, shell, logical size.
window() {
    swaymsg -t get_tree | python3 -c '
import json, sys
def views(node):
    yield node
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        yield from views(child)
for view in views(json.load(sys.stdin)):
    if view.get("pid") == int(sys.argv[1]):
        g = view["geometry"]
        print(view.get("app_id"), view.get("shell"), view.get("visible"), g["width"], g["height"])
' "$app"
}

shown=''
for _ in $(seq 1 300); do
    shown=$(window)
    [[ -n $shown ]] && break
    if ! kill -0 "$app" 2>/dev/null; then
        wait "$app"
        status=$?
        app=''
        fail "the program ended with status $status before showing a window"
    fi
    sleep 0.1
done
[[ -n $shown ]] || fail "no window shown within 30 s"

read -r app_id shell visible shown_width shown_height <<<"$shown"
[[ $app_id == vantrel2 ]] || fail "the window's app id is '$app_id', not vantrel2"
[[ $shell == xdg_shell && $visible == True ]] || fail "the window is '$shell', visible '$visible'"
grep -q 'libQt6WaylandClient\.so' "/proc/$app/maps" ||
    fail "Qt's Wayland client library is not loaded"
if grep -q '^qt\.qpa\.' "$session/program.log"; then
    fail "Qt warned of its platform: $(grep '^qt\.qpa\.' "$session/program.log")"
fi
((shown_width == width && shown_height == height)) ||
    fail "the window is ${shown_width} x $shown_height, not $width x $height"

# Drawn at the output's scale: a buffer of scale times the size, said to be
# of that scale. The window's last buffer is the one on the screen.
buffer=$(grep -oE 'wl_shm_pool@[0-9]+\.create_buffer\(new id wl_buffer@[0-9]+, [0-9]+, [0-9]+, [0-9]+' \
    "$session/program.log" | tail -n 1 | grep -oE '[0-9]+, [0-9]+$')
[[ $buffer == "$((width * scale)), $((height * scale))" ]] ||
    fail "the window's buffer is '$buffer', not $((width * scale)), $((height * scale))"
if ((scale != 1)); then
    grep -qF "set_buffer_scale($scale)" "$session/program.log" ||
        fail "the window's buffer is not of scale $scale"
fi

# The compositor's close: xdg_toplevel close.
swaymsg "[pid=$app] kill" >/dev/null || fail "swaymsg kill failed"
for _ in $(seq 1 100); do
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$app" 2>/dev/null; then
    fail "still running 10 s after the compositor closed it"
fi
wait "$app"
status=$?
app=''
grep -qE 'xdg_toplevel@[0-9]+\.close\(\)' "$session/program.log" ||
    fail "the program ended without xdg_toplevel close"
((status == 0)) || fail "ended with status $status"
echo "native Wayland, app id vantrel2, $width x $height at scale $scale, closed by the compositor, status 0"
