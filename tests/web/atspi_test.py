#!/usr/bin/python3
"""The page as a screen reader meets it: read over AT-SPI, from another process.

    atspi_test.py PAGE --engine=chromium|firefox

Starts, each of its own: an Xvfb display with openbox, a D-Bus session bus,
the AT-SPI bus on it with accessibility switched on, and the browser, headful
on that display, showing the page. Then, as Orca would, it reads the page's
accessible tree over the accessibility bus and acts through it: every control
with its Chinese name, its role and its state; a box ticked and unticked, the
focus moved, each change waited for by asking again until it shows, within a
bound; a press told through the polite live region, the focus left on the
button; the word slots as the desktop windows tell them: named 词槽 0 to
词槽 60, taking the focus, and never seen. Whatever way the test ends,
everything it started ends with it.

It talks the AT-SPI protocol itself, through GDBus, one call at a time and
each with its own time limit, rather than through libatspi, whose cache goes
stale without a main loop to feed it events; libatspi's typelib names the
roles and states. Roles and states are compared as numbers (through those
names), never as an engine's own wording.
"""

import ctypes
import json
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

kCaption = "Vantrel2-Korimbo配套软件-Zelvik"
kBoxCaptions = [
    "动物1", "植物1", "自然1", "人造1", "部位1", "动作1", "颜色1", "味道1", "负面1", "充入1",
    "动物2", "植物2", "自然2", "人造2", "部位2", "动作2", "颜色2", "味道2", "负面2", "充入2",
]
kSlotCount = 61
kProductFrame, kResultFrame, kBoxFrame = "要发明的产品", "发明结果：", "组合选择"
kButton = "笨！快发明"
# What the live region tells of a press that left Text2 empty.
kEmptyTold = "发明结果为空"

# How long each wait may take on a busy machine: the browser's start and its
# first tree, then one change (a tick, the focus).
kStartSeconds = 90
kChangeSeconds = 30
kPollSeconds = 0.1
kCallMilliseconds = 10000

R = Atspi.Role
S = Atspi.StateType

# The roles that a screen reader tells as things of the window; sections,
# labels and static texts are the text around them.
kToldRoles = {R.LANDMARK, R.HEADING, R.PANEL, R.ENTRY, R.PUSH_BUTTON, R.CHECK_BOX}


class Failure(Exception):
    pass


def role_name(role):
    return Atspi.Role(role).value_nick if role < R.LAST_DEFINED else str(role)


# What a screen reader reads, in reading order (the desktop windows' tab order
# too): the window's caption as the heading, each frame as a group named by
# its caption, the product and result fields by their frames' captions, the
# button and the boxes by their own captions, the slots by their numbers.
def expected_controls():
    rows = [(R.LANDMARK, ""), (R.HEADING, kCaption),
            (R.PANEL, kProductFrame), (R.ENTRY, kProductFrame), (R.PUSH_BUTTON, kButton),
            (R.PANEL, kResultFrame), (R.ENTRY, kResultFrame), (R.PANEL, kBoxFrame)]
    rows += [(R.CHECK_BOX, caption) for caption in reversed(kBoxCaptions)]
    rows += [(R.ENTRY, slot_name(i)) for i in reversed(range(kSlotCount))]
    return rows


def slot_name(i):
    return f"词槽 {i}"


# What each kind of control must and must not have, as the desktop windows
# tell it. The slots: editable fields that take the focus. Whether they are
# seen is asked of the engine by place (unseen_problems): neither engine
# derives its showing or visible state from what covers an element, only from
# display, visibility and being scrolled away, so both tell the slots as
# showing, and the page cannot say otherwise without hiding them from the Tab
# key and the screen reader alike.
kSeen = {S.ENABLED, S.SENSITIVE, S.SHOWING, S.VISIBLE}
kStateRules = [
    # role, name test, states it must have, states it must not have
    (R.PANEL, lambda n: True, kSeen, {S.FOCUSABLE}),
    (R.ENTRY, lambda n: n == kProductFrame, kSeen | {S.FOCUSABLE, S.EDITABLE, S.SINGLE_LINE},
     {S.MULTI_LINE}),
    (R.ENTRY, lambda n: n == kResultFrame, kSeen | {S.FOCUSABLE, S.EDITABLE, S.MULTI_LINE},
     {S.SINGLE_LINE}),
    (R.PUSH_BUTTON, lambda n: True, kSeen | {S.FOCUSABLE}, set()),
    (R.CHECK_BOX, lambda n: True, kSeen | {S.FOCUSABLE}, set()),
    (R.ENTRY, lambda n: n.startswith("词槽 "),
     {S.ENABLED, S.SENSITIVE, S.FOCUSABLE, S.EDITABLE, S.SINGLE_LINE}, {S.MULTI_LINE}),
]


# ----------------------------------------------------------------- processes

def pdeathsig_command(command):
    # A child that outlives this process by accident (a SIGKILL) is ended too.
    return ["setpriv", "--pdeathsig", "KILL", "--", *command]


class Processes:
    """Every process this test starts, and whatever those start in turn:
    this process is their subreaper, so that a daemon that leaves its parent
    (Chromium's crash handler, the accessibility bus) stays ours to end."""

    def __init__(self, scratch):
        self.scratch = scratch
        self.started = []
        libc = ctypes.CDLL(None, use_errno=True)
        kPrSetChildSubreaper = 36
        if libc.prctl(kPrSetChildSubreaper, 1, 0, 0, 0) != 0:
            raise OSError(ctypes.get_errno(), "prctl(PR_SET_CHILD_SUBREAPER)")

    def start(self, name, command, env, pass_fds=()):
        log = open(self.scratch / f"{name}.log", "wb")
        process = subprocess.Popen(pdeathsig_command(command), env=env, pass_fds=pass_fds,
                                   stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)
        log.close()
        self.started.append((name, process))
        return process

    def log(self, name):
        path = self.scratch / f"{name}.log"
        text = path.read_text(errors="replace") if path.exists() else ""
        return text[-3000:]

    @staticmethod
    def descendants():
        parent_of = {}
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                stat = Path(f"/proc/{entry}/stat").read_text()
            except OSError:
                continue
            parent_of[int(entry)] = int(stat.rsplit(")", 1)[1].split()[1])
        found, frontier = set(), {os.getpid()}
        while frontier:
            frontier = {pid for pid, parent in parent_of.items() if parent in frontier} - found
            found |= frontier
        return found

    @staticmethod
    def reap():
        while True:
            try:
                pid, _ = os.waitpid(-1, os.WNOHANG)
            except ChildProcessError:
                return
            if pid == 0:
                return

    def stop_all(self):
        # The last one started (the browser) first and alone, so that it
        # closes its windows and profile in order; then everything else,
        # asked, then told.
        if self.started:
            _, last = self.started[-1]
            last.terminate()
            try:
                last.wait(timeout=15)
            except subprocess.TimeoutExpired:
                pass
        for sig, seconds in ((signal.SIGTERM, 5), (signal.SIGKILL, 5)):
            deadline = time.monotonic() + seconds
            pids = self.descendants()
            for pid in pids:
                try:
                    os.kill(pid, sig)
                except ProcessLookupError:
                    pass
            while True:
                self.reap()
                for _, process in self.started:
                    process.poll()
                if not self.descendants() or time.monotonic() > deadline:
                    break
                time.sleep(kPollSeconds)
        left = self.descendants()
        if left:
            raise Failure(f"processes still running after SIGKILL: {sorted(left)}")


def read_line_from(fd, what, process, seconds):
    """The first line written to fd, waited for up to seconds."""
    deadline = time.monotonic() + seconds
    data = b""
    while b"\n" not in data:
        remaining = deadline - time.monotonic()
        if remaining <= 0 or process.poll() is not None:
            raise Failure(f"{what} did not start (status {process.poll()})")
        ready, _, _ = select.select([fd], [], [], remaining)
        if ready:
            chunk = os.read(fd, 4096)
            if not chunk:
                raise Failure(f"{what} closed its pipe (status {process.wait()})")
            data += chunk
    os.close(fd)
    return data.split(b"\n", 1)[0].decode()


def start_xvfb(processes, env):
    # A server of our own, which picks a free display itself.
    read_end, write_end = os.pipe()
    xvfb = processes.start("xvfb", ["Xvfb", "-displayfd", str(write_end), "-noreset", "-nolisten", "tcp",
                                    "-screen", "0", "1280x1024x24"], env, pass_fds=[write_end])
    os.close(write_end)
    return ":" + read_line_from(read_end, "Xvfb", xvfb, kStartSeconds)


def start_window_manager(processes, env):
    # A desktop's window manager, which gives a new window the focus, as the
    # engines tell the focused control only in their active window.
    wm = processes.start("openbox", ["openbox", "--sm-disable"], env)

    def running():
        if wm.poll() is not None:
            raise Failure(f"openbox ended (status {wm.returncode}): {processes.log('openbox')}")
        # It names its check window on the root window once it runs.
        found = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env,
                               capture_output=True, text=True, errors="replace")
        return [] if "window id" in found.stdout else ["no window manager yet"]

    eventually("openbox running", running, kStartSeconds)


def start_session_bus(processes, env):
    read_end, write_end = os.pipe()
    bus = processes.start("dbus", ["dbus-daemon", "--session", "--nofork", f"--print-address={write_end}"],
                          env, pass_fds=[write_end])
    os.close(write_end)
    return read_line_from(read_end, "dbus-daemon", bus, kStartSeconds)


# ------------------------------------------------------------ the browsers

# Firefox's first-run pages and its own connections, all off: no tab but the
# page's, nothing that calls home.
kFirefoxPrefs = {
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "startup.homepage_welcome_url": "",
    "startup.homepage_welcome_url.additional": "",
    "browser.aboutwelcome.enabled": False,
    "datareporting.policy.firstRunURL": "",
    "datareporting.policy.dataSubmissionEnabled": False,
    "datareporting.healthreport.uploadEnabled": False,
    "toolkit.telemetry.enabled": False,
    "toolkit.telemetry.server": "",
    "app.update.disabledForTesting": True,
    "app.update.auto": False,
    "browser.safebrowsing.malware.enabled": False,
    "browser.safebrowsing.phishing.enabled": False,
    "browser.safebrowsing.downloads.enabled": False,
    "browser.safebrowsing.provider.mozilla.updateURL": "",
    "browser.search.update": False,
    "captivedetect.canonicalURL": "",
    "dom.push.connection.enabled": False,
    "extensions.update.enabled": False,
    "extensions.getAddons.cache.enabled": False,
    "extensions.blocklist.enabled": False,
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "network.dns.disablePrefetch": True,
    "network.http.speculative-parallel-limit": 0,
    "network.prefetch-next": False,
    "services.settings.server": "",
    "browser.sessionstore.resume_from_crash": False,
    "browser.newtab.preload": False,
}


# Both engines switch their accessibility on when the bus says IsEnabled, as
# it does before they start; each one's variable says the same to it again.
def chromium_command(page_url, scratch, env):
    # Without --force-renderer-accessibility Chromium tells its windows on the
    # bus but leaves each page's tree empty (a null child).
    env["ACCESSIBILITY_ENABLED"] = "1"
    # Chromium will not start its sandbox as root; a user's keeps it.
    sandbox = ["--no-sandbox"] if os.geteuid() == 0 else []
    # With an English interface Chromium offers to translate the Chinese
    # page, in a bubble of its own: a second top-level window that comes and
    # goes by its own timing, and Orca 43's "read title" fails on that window
    # once it has gone (an error of its own, which it does not catch). The
    # profile's preference turns the offer off; no switch does any more.
    preferences = scratch / "profile" / "Default" / "Preferences"
    preferences.parent.mkdir(parents=True, exist_ok=True)
    preferences.write_text(json.dumps({"translate": {"enabled": False}}))
    return [os.environ.get("VANTREL2_CHROMIUM", "chromium"), *sandbox,
            "--disable-gpu", "--ozone-platform=x11",
            "--force-renderer-accessibility",
            f"--user-data-dir={scratch / 'profile'}",
            "--no-first-run", "--no-default-browser-check", "--disable-background-networking",
            "--disable-component-update", "--disable-sync", "--disable-quic", "--disable-dev-shm-usage",
            "--window-position=0,0", "--window-size=800,400", f"--app={page_url}"]


def firefox_command(page_url, scratch, env):
    env["GNOME_ACCESSIBILITY"] = "1"
    profile = scratch / "profile"
    profile.mkdir()
    (profile / "user.js").write_text("".join(
        f"user_pref({json.dumps(key)}, {json.dumps(value)});\n" for key, value in kFirefoxPrefs.items()))
    return [os.environ.get("VANTREL2_FIREFOX", "firefox-esr"), "--no-remote", "--new-instance",
            "--profile", str(profile), "--width", "800", "--height", "400", page_url]


kEngines = {"chromium": chromium_command, "firefox": firefox_command}


# --------------------------------------------------------------- AT-SPI

class Bus:
    """The accessibility bus, spoken to as a screen reader does."""

    def __init__(self, session_address):
        session = Gio.DBusConnection.new_for_address_sync(
            session_address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
            | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        # Asking the bus's launcher (activated on the session bus) switches
        # accessibility on for every toolkit that asks, as a desktop's
        # settings do when a screen reader starts.
        session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                          GLib.Variant("(ssv)", ("org.a11y.Status", "IsEnabled", GLib.Variant("b", True))),
                          None, Gio.DBusCallFlags.NONE, kCallMilliseconds, None)
        address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                    GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, kCallMilliseconds,
                                    None).unpack()[0]
        self.session = session
        self.connection = Gio.DBusConnection.new_for_address_sync(
            address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
            | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)

    def listen_to_text_changes(self):
        """From now on, gathers every program's text changes in the order the
        bus brings them: (source, kind, text), the kind "insert" or "delete"
        ("insert/system" where the engine made the text itself). A program
        tells only the events that some client has asked the registry for;
        the registry's way of asking has grown arguments over the years, so
        what this one takes is read from its own description."""
        registry = ("org.a11y.atspi.Registry", "/org/a11y/atspi/registry")
        described = self.connection.call_sync(
            *registry, "org.freedesktop.DBus.Introspectable", "Introspect", None, GLib.VariantType("(s)"),
            Gio.DBusCallFlags.NONE, kCallMilliseconds, None).unpack()[0]
        method = Gio.DBusNodeInfo.new_for_xml(described).lookup_interface(
            "org.a11y.atspi.Registry").lookup_method("RegisterEvent")
        signature = "".join(arg.signature for arg in method.in_args)
        blank = {"s": "", "as": []}
        args = ["object:text-changed"] + [blank[arg.signature] for arg in method.in_args[1:]]
        self.text_changes = []

        def gather(_connection, sender, path, _interface, _signal, parameters):
            detail, _start, _length, text = parameters.unpack()[:4]
            self.text_changes.append(((sender, path), detail, text if isinstance(text, str) else ""))

        self.connection.signal_subscribe(None, "org.a11y.atspi.Event.Object", "TextChanged", None, None,
                                         Gio.DBusSignalFlags.NONE, gather)
        self.connection.call_sync(*registry, "org.a11y.atspi.Registry", "RegisterEvent",
                                  GLib.Variant(f"({signature})", tuple(args)), None, Gio.DBusCallFlags.NONE,
                                  kCallMilliseconds, None)

    def text_changes_so_far(self, ref):
        """The text changes gathered, up to whatever ref's program told before
        it answers a call now (a program's messages keep their order)."""
        self.text(ref)
        context = GLib.MainContext.default()
        while context.iteration(False):
            pass
        return list(self.text_changes)

    def call(self, ref, interface, method, args=None):
        return self.connection.call_sync(ref[0], ref[1], f"org.a11y.atspi.{interface}", method, args, None,
                                         Gio.DBusCallFlags.NONE, kCallMilliseconds, None).unpack()

    def children(self, ref):
        return [tuple(child) for child in self.call(ref, "Accessible", "GetChildren")[0]]

    def role(self, ref):
        return self.call(ref, "Accessible", "GetRole")[0]

    def name(self, ref):
        return self.connection.call_sync(
            ref[0], ref[1], "org.freedesktop.DBus.Properties", "Get",
            GLib.Variant("(ss)", ("org.a11y.atspi.Accessible", "Name")), None, Gio.DBusCallFlags.NONE,
            kCallMilliseconds, None).unpack()[0]

    def states(self, ref):
        low, high = self.call(ref, "Accessible", "GetState")[0]
        bits = low | high << 32
        return {S(i) for i in range(S.LAST_DEFINED) if bits >> i & 1}

    def extents(self, ref):
        return self.call(ref, "Component", "GetExtents", GLib.Variant("(u)", (Atspi.CoordType.SCREEN,)))[0]

    def deepest_at(self, ref, x, y):
        """The innermost object at a point of the screen, as hit testing
        finds it, from ref down."""
        for _ in range(64):
            inner = tuple(self.call(ref, "Component", "GetAccessibleAtPoint",
                                    GLib.Variant("(iiu)", (x, y, Atspi.CoordType.SCREEN)))[0])
            if inner[1] == "/org/a11y/atspi/null" or inner == ref:
                return ref
            ref = inner
        raise Failure(f"no innermost object at {x}, {y}")

    def grab_focus(self, ref):
        return self.call(ref, "Component", "GrabFocus")[0]

    def action_count(self, ref):
        return self.connection.call_sync(
            ref[0], ref[1], "org.freedesktop.DBus.Properties", "Get",
            GLib.Variant("(ss)", ("org.a11y.atspi.Action", "NActions")), None, Gio.DBusCallFlags.NONE,
            kCallMilliseconds, None).unpack()[0]

    def do_default_action(self, ref):
        # The control's first action, whatever the engine calls it (click,
        # toggle, check), once the engine offers it: Firefox fills in what
        # an object offers only when first asked.
        eventually("an action offered", lambda: [] if self.action_count(ref) > 0 else ["no action"])
        if not self.call(ref, "Action", "DoAction", GLib.Variant("(i)", (0,)))[0]:
            raise Failure("the action was refused")

    def text(self, ref):
        return self.call(ref, "Text", "GetText", GLib.Variant("(ii)", (0, -1)))[0]

    def attributes(self, ref):
        return self.call(ref, "Accessible", "GetAttributes")[0]

    def applications(self):
        return self.children(("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root"))


class Node:
    def __init__(self, ref, role, name, states, depth):
        self.ref, self.role, self.name, self.states, self.depth = ref, role, name, states, depth

    def __repr__(self):
        return f"{role_name(self.role)} {self.name!r}"


def find_object(bus, wanted, deepest=24):
    """The first object, in whichever application tells it, that is wanted
    (a test of its reference), searched from each application down."""
    def search(ref, depth):
        if wanted(ref):
            return ref
        if depth > deepest:
            return None
        for child in bus.children(ref):
            found = search(child, depth + 1)
            if found:
                return found
        return None

    for application in bus.applications():
        try:
            found = search(application, 0)
        except GLib.Error:
            # An application that went away while it was asked.
            continue
        if found:
            return found
    return None


def find_document(bus):
    """The page's document, in whichever application tells it."""
    return find_object(bus, lambda ref: bus.role(ref) == R.DOCUMENT_WEB and bus.name(ref) == kCaption,
                       deepest=20)


def read_tree(bus, document):
    """The document's objects in reading order, each read afresh."""
    nodes = []

    def walk(ref, depth):
        nodes.append(Node(ref, bus.role(ref), bus.name(ref), bus.states(ref), depth))
        for child in bus.children(ref):
            walk(child, depth + 1)

    for child in bus.children(document):
        walk(child, 0)
    return nodes


def subtree(nodes, top):
    at = nodes.index(top)
    inside = [top]
    for node in nodes[at + 1:]:
        if node.depth <= top.depth:
            break
        inside.append(node)
    return inside


def eventually(what, check, seconds=kChangeSeconds):
    """Asks check again, every poll, until it finds nothing wrong (an empty
    list) or the time is up; then fails with what it found last."""
    deadline = time.monotonic() + seconds
    while True:
        try:
            problems = check()
        except GLib.Error as error:
            # An object that went away between two calls: the tree is still
            # being built or rebuilt.
            problems = [f"AT-SPI: {error.message}"]
        if not problems:
            return
        if time.monotonic() > deadline:
            shown = "\n  ".join(str(p) for p in problems[:25])
            raise Failure(f"{what}, still after {seconds} s:\n  {shown}")
        time.sleep(kPollSeconds)


# ------------------------------------------------------------------ checks

def told(nodes):
    return [n for n in nodes if n.role in kToldRoles]


def control_problems(nodes):
    got = [(n.role, n.name) for n in told(nodes)]
    want = expected_controls()
    if got == want:
        return []
    problems = []
    for i, (g, w) in enumerate(zip(got, want)):
        if g != w:
            problems.append(f"#{i}: {role_name(g[0])} {g[1]!r}, want {role_name(w[0])} {w[1]!r}")
    if len(got) != len(want):
        problems.append(f"{len(got)} controls told, want {len(want)}: the last "
                        f"{[(role_name(r), n) for r, n in got[-3:]]}")
    return problems


def state_problems(nodes, focused_name, checked):
    problems = []
    for node in told(nodes):
        for role, matches, must, must_not in kStateRules:
            if node.role == role and matches(node.name):
                missing = must - node.states
                extra = must_not & node.states
                if missing:
                    problems.append(f"{node}: not {sorted(s.value_nick for s in missing)}")
                if extra:
                    problems.append(f"{node}: {sorted(s.value_nick for s in extra)}")
        if node.role == R.CHECK_BOX and (S.CHECKED in node.states) != (node.name in checked):
            problems.append(f"{node}: {'ticked' if S.CHECKED in node.states else 'not ticked'}")
    # One object of the page has the focus, and it is that control.
    focused = [str(n) for n in nodes if S.FOCUSED in n.states]
    want = [str(n) for n in told(nodes) if n.name == focused_name and n.role != R.PANEL]
    if focused_name is not None and focused != want:
        problems.append(f"focused: {focused}, want {focused_name}")
    return problems


def unseen_problems(bus, document, nodes):
    """Nothing shows a slot: every slot lies within the frame of the boxes,
    and at its middle and near each corner the engine finds the frame or one
    of its boxes on top, never a slot."""
    frame = next(n for n in nodes if n.role == R.PANEL and n.name == kBoxFrame)
    covering = {n.ref for n in subtree(nodes, frame)}
    fx, fy, fw, fh = bus.extents(frame.ref)
    problems = []
    for node in nodes:
        if node.role != R.ENTRY or not node.name.startswith("词槽 "):
            continue
        x, y, w, h = bus.extents(node.ref)
        if w <= 0 or h <= 0:
            problems.append(f"{node}: no place yet ({x}, {y}, {w}, {h})")
            continue
        if not (fx <= x and fy <= y and x + w <= fx + fw and y + h <= fy + fh):
            problems.append(f"{node} at {(x, y, w, h)}: outside the frame {kBoxFrame} {(fx, fy, fw, fh)}")
        for px, py in ((x + w // 2, y + h // 2), (x + 2, y + 2), (x + w - 3, y + 2), (x + 2, y + h - 3),
                       (x + w - 3, y + h - 3)):
            top = bus.deepest_at(document, px, py)
            if top not in covering:
                shown = next((n for n in nodes if n.ref == top), top)
                problems.append(f"{node}: at {px}, {py} the engine finds {shown}")
    return problems


def run(engine, page):
    scratch = Path(tempfile.mkdtemp(prefix="vantrel2-atspi-"))
    processes = None
    try:
        # A home, a runtime folder (where the accessibility bus puts its
        # socket) and settings of the test's own.
        runtime = scratch / "runtime"
        runtime.mkdir(mode=0o700)
        (scratch / "home").mkdir()
        env = {
            "PATH": os.environ.get("PATH", os.defpath),
            "HOME": str(scratch / "home"),
            "XDG_RUNTIME_DIR": str(runtime),
            "XDG_CONFIG_HOME": str(scratch / "home" / ".config"),
            "XDG_CACHE_HOME": str(scratch / "home" / ".cache"),
        }
        processes = Processes(scratch)
        env["DISPLAY"] = start_xvfb(processes, env)
        start_window_manager(processes, env)
        env["DBUS_SESSION_BUS_ADDRESS"] = start_session_bus(processes, env)
        bus = Bus(env["DBUS_SESSION_BUS_ADDRESS"])

        browser_env = dict(env)
        command = kEngines[engine](page.as_uri(), scratch, browser_env)
        browser = processes.start(engine, command, browser_env)

        started = time.monotonic()

        document = None

        def document_told():
            nonlocal document
            if browser.poll() is not None:
                raise Failure(f"{engine} ended (status {browser.returncode}):\n{processes.log(engine)}")
            document = find_document(bus)
            return [] if document else ["no document named " + kCaption]

        eventually("the page's document on the accessibility bus", document_told, kStartSeconds)
        print(f"{engine}: the document told after {time.monotonic() - started:.1f} s")

        # Every control, named and in order, with its states; the focus in the
        # product field, where the page puts it.
        nodes = []

        def tree_as_at_start():
            nodes[:] = read_tree(bus, document)
            return control_problems(nodes) or state_problems(nodes, kProductFrame, set())

        eventually("the controls at start", tree_as_at_start, kStartSeconds)
        print(f"{engine}: {len(told(nodes))} controls named, in order, with their states")

        by_name = {(n.role, n.name): n for n in told(nodes)}

        def tree_with(focused, checked):
            def check():
                return state_problems(read_tree(bus, document), focused, checked)
            return check

        # A tick through the box's own action, as a screen reader's user
        # presses it, and off again. Both engines move the focus to the box
        # as a click does, which the desktop windows do not: the focus is not
        # asked here.
        box = by_name[(R.CHECK_BOX, "颜色1")]
        bus.do_default_action(box.ref)
        eventually("颜色1 ticked", tree_with(None, {"颜色1"}))
        bus.do_default_action(box.ref)
        eventually("颜色1 unticked", tree_with(None, set()))
        print(f"{engine}: 颜色1 ticked and unticked")

        # The focus, moved as a screen reader moves it, to the button, to an
        # unseen slot, which takes it as on the desktop, and back.
        for role, name in ((R.PUSH_BUTTON, kButton), (R.ENTRY, slot_name(30)), (R.ENTRY, kProductFrame)):
            bus.grab_focus(by_name[(role, name)].ref)
            eventually(f"the focus on {name}", tree_with(name, set()))
        print(f"{engine}: the focus on the button, on 词槽 30 and back")

        # A press told through the live region, with the focus left on the
        # button: an empty result as empty, then a phrase, each as Text2
        # holds it.
        # A section: Orca 48 keeps, out of a burst of text changes (a press
        # rewrites the word slots), only those of live sections.
        # Firefox fills in an object's attributes only when first asked.
        regions = []

        def region_polite():
            regions[:] = [n for n in nodes if bus.attributes(n.ref).get("id") == "announce"]
            if len(regions) != 1:
                return [f"{len(regions)} objects with the region's id"]
            region = regions[0]
            if region.role != R.SECTION or bus.attributes(region.ref).get("live") != "polite" \
                    or S.FOCUSABLE in bus.states(region.ref):
                return [f"the region a {role_name(region.role)} with {bus.attributes(region.ref)}"]
            return []

        eventually("the live region a polite section", region_polite)
        status = regions[0]
        button = by_name[(R.PUSH_BUTTON, kButton)].ref
        result = by_name[(R.ENTRY, kResultFrame)].ref

        def told_as(want):
            def check():
                # What the region holds: the text of what was added to it.
                said = "".join(bus.text(child) for child in bus.children(status.ref))
                shown = bus.text(result)
                problems = [] if want(said, shown) else [f"told {said!r} with Text2 {shown!r}"]
                return problems + state_problems(read_tree(bus, document), kButton, checked)
            return check

        bus.listen_to_text_changes()
        checked = set()
        bus.grab_focus(button)
        eventually("the focus on the button", tree_with(kButton, checked))
        bus.do_default_action(button)
        eventually("an empty result told", told_as(lambda said, shown: shown == "" and said == kEmptyTold))
        bus.do_default_action(by_name[(R.CHECK_BOX, "颜色1")].ref)
        checked = {"颜色1"}
        eventually("颜色1 ticked", tree_with(None, checked))
        product = by_name[(R.ENTRY, kProductFrame)].ref
        bus.grab_focus(product)
        eventually("the focus in the product field", tree_with(kProductFrame, checked))
        subprocess.run(["xdotool", "type", "--delay", "20", "ab"], env=env, check=True)
        eventually("the product typed", lambda: [] if bus.text(product) == "ab" else [bus.text(product)])
        bus.grab_focus(button)
        eventually("the focus on the button", tree_with(kButton, checked))
        bus.text_changes_so_far(button)
        bus.text_changes.clear()
        bus.do_default_action(button)
        eventually("the phrase told", told_as(lambda said, shown: shown.endswith("色的ab") and said == shown))

        # And on the bus after every word slot's change of the same press:
        # Chromium tells what a frame changed in one burst, in no set order,
        # and Orca 43 drops a text change off the focus while more than 50
        # events wait behind it, as the slots' may on a busy machine.
        slots = {by_name[(R.ENTRY, slot_name(i))].ref for i in range(kSlotCount)}

        def told_after_the_slots():
            changes = [(ref, text) for ref, detail, text in bus.text_changes_so_far(button)
                       if detail.startswith("insert")]
            region = [i for i, (ref, _) in enumerate(changes) if ref not in slots | {result, product}]
            if not region:
                return ["nothing inserted in the region yet"]
            in_slots = [i for i, (ref, _) in enumerate(changes) if ref in slots]
            if not in_slots:
                return ["no slot's change seen: the press rewrote none"]
            late = [text for i, (ref, text) in enumerate(changes) if ref in slots and i > region[0]]
            if late:
                raise Failure(f"{len(late)} of the slots' changes told after the region's: {late[:5]}")
            return []

        eventually("the region's change after the slots'", told_after_the_slots)
        print(f"{engine}: a press told through the live region, the focus left on the button")

        eventually("the slots unseen", lambda: unseen_problems(bus, document, read_tree(bus, document)))
        print(f"{engine}: the {kSlotCount} slots lie beneath the frame {kBoxFrame}")
    finally:
        if processes:
            processes.stop_all()
        shutil.rmtree(scratch, ignore_errors=True)


def main():
    args = sys.argv[1:]
    engines = [a.split("=", 1)[1] for a in args if a.startswith("--engine=")] or list(kEngines)
    pages = [a for a in args if not a.startswith("--")]
    if len(pages) != 1 or any(e not in kEngines for e in engines):
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    page = Path(pages[0]).resolve()

    # A stop from outside (CTest's time-out, Ctrl+C) still ends every process.
    def stop(signum, _frame):
        raise Failure(f"stopped by signal {signum}")

    for signum in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
        signal.signal(signum, stop)

    failed = 0
    for engine in engines:
        started = time.monotonic()
        try:
            run(engine, page)
            print(f"PASS {engine} ({time.monotonic() - started:.1f} s)")
        except (Failure, GLib.Error) as error:
            failed += 1
            print(f"FAIL {engine}: {error}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
