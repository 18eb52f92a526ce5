#!/usr/bin/env bash
# The program itself on a Wayland desktop with no X server at all: sway,
# headless, without XWayland, its windows floating as on GNOME or KDE, at
# output scale SCALE (a whole number). The program must take Qt's Wayland
# platform (qt6-wayland; without it Qt finds no platform and aborts), show
# its window with app id org.vantrel2.vantrel2 (its desktop entry) at the layout's client
# size of 690 x 244 logical pixels, drawn at SCALE times that (sharp, not
# upscaled), and end with status 0 when the compositor closes it
# (xdg_toplevel close, as sway's kill sends), within 10 s: on Qt 6.8 a full
# teardown of the Wayland connection could hang, so the program ends at once
# there, and the sanitizer build's leak check is left to the X11 run.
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
[[ $app_id == org.vantrel2.vantrel2 ]] || fail "the window's app id is '$app_id', not org.vantrel2.vantrel2"
[[ $shell == xdg_shell && $visible == True ]] || fail "the window is '$shell', visible '$visible'"
grep -q 'libQt6WaylandClient\.so' "/proc/$app/maps" ||
    fail "Qt's Wayland client library is not loaded"
if grep -q '^qt\.qpa\.' "$session/program.log"; then
    fail "Qt warned of its platform: $(grep '^qt\.qpa\.' "$session/program.log")"
fi
((shown_width == width && shown_height == height)) ||
    fail "the window is ${shown_width} x $shown_height, not $width x $height"

# Drawn at the output's scale: the buffer last attached to the window's
# surface is scale times its size, and the surface says so, by a buffer scale
# (Qt 6.4) or by a viewport whose destination is the logical size (Qt 6.8
# with the fractional scale protocol). Read from the client's protocol log,
# whose object names are interface@id or, since libwayland 1.23,
# interface#id.
drawn() {
    python3 - "$session/program.log" <<'PYTHON'
import re, sys
ref = r"{}[@#](\d+)"
requests = [line.split(" -> ", 1)[1] for line in open(sys.argv[1], errors="replace") if " -> " in line]
def each(pattern):
    for request in requests:
        match = re.search(pattern, request)
        if match:
            yield match.groups()
toplevel = {xdg for (xdg,) in each(ref.format("xdg_surface") + r"\.get_toplevel\(")}
surfaces = {surface for xdg, surface in each(r"get_xdg_surface\(new id " + ref.format("xdg_surface") + ", " + ref.format("wl_surface")) if xdg in toplevel}
if len(surfaces) != 1:
    sys.exit(f"{len(surfaces)} toplevel surfaces in the protocol log")
window = surfaces.pop()
sizes, buffer, scale, viewports, destination = {}, None, 1, set(), None
for request in requests:
    if match := re.search(r"create_buffer\(new id " + ref.format("wl_buffer") + r", \d+, (\d+), (\d+)", request):
        sizes[match[1]] = (match[2], match[3])
    elif match := re.search(ref.format("wl_surface") + r"\.attach\(" + ref.format("wl_buffer"), request):
        if match[1] == window:
            buffer = sizes.get(match[2])
    elif match := re.search(ref.format("wl_surface") + r"\.set_buffer_scale\((\d+)\)", request):
        if match[1] == window:
            scale = int(match[2])
    elif match := re.search(r"get_viewport\(new id " + ref.format("wp_viewport") + ", " + ref.format("wl_surface"), request):
        if match[2] == window:
            viewports.add(match[1])
    elif match := re.search(ref.format("wp_viewport") + r"\.set_destination\((-?\d+), (-?\d+)\)", request):
        if match[1] in viewports:
            destination = (match[2], match[3])
print(" ".join(buffer or ("-", "-")), scale, " ".join(destination or ("-", "-")))
PYTHON
}
drawing=$(drawn) || fail "cannot read the window's drawing: $drawing"
read -r buffer_width buffer_height buffer_scale destination_width destination_height <<<"$drawing"
[[ "$buffer_width x $buffer_height" == "$((width * scale)) x $((height * scale))" ]] ||
    fail "the window's buffer is $buffer_width x $buffer_height, not $((width * scale)) x $((height * scale))"
((buffer_scale == scale)) || [[ "$destination_width x $destination_height" == "$width x $height" ]] ||
    fail "the window's buffer is not shown at scale $scale: buffer scale $buffer_scale," \
        "viewport destination $destination_width x $destination_height"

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
grep -qE 'xdg_toplevel[@#][0-9]+\.close\(\)' "$session/program.log" ||
    fail "the program ended without xdg_toplevel close"
((status == 0)) || fail "ended with status $status"
echo "native Wayland, app id org.vantrel2.vantrel2, $width x $height at scale $scale, closed by the compositor, status 0"
