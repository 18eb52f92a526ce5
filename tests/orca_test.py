#!/usr/bin/python3
"""What a blind user hears: Orca, the real screen reader, on the Qt window or
on the page, driven by real keys, its speech read from its debug log.

    orca_test.py --program=VANTREL2 [--locale=zh_CN.UTF-8 --locale-dir=DIR]
    orca_test.py --page=PAGE --engine=chromium|firefox [--locale=... --locale-dir=DIR]

Starts, each of its own: an Xvfb display with openbox, a D-Bus session bus,
the AT-SPI bus with accessibility switched on, speech-dispatcher with its
espeak-ng module playing into ALSA's null device (a machine with no sound
card makes it block otherwise, and Orca with it), Orca with a settings folder
of its own and its debug log, and the program after it, or the browser
before it (up to the page's document on the bus: a browser on a fresh
profile starts twice over, and Orca 43 takes the first one's end for the
page's). Orca is started without --replace, which would end every Orca of
the user by name. Then, as a user would: type the product (seen arriving in
the field over AT-SPI: what Orca echoes of it depends on how fast the
engine tells each character), Tab to the button, the result and the last
box, tick it, Shift+Tab back to the button and press it, read the window's
title, untick the box and press again; after each key it waits for what
Orca says to it and until no event waits in Orca's queue (never for a
time), and checks the Chinese names, each box's
role and state, the new phrase said before any further key with the focus
still on the button, the title, and the empty result told as such.

Orca speaks in the language of the locale: with --locale (generated once,
with localedef, into DIR, a folder of the test's own; the system's locales
are left alone) its own words are Chinese, without it English; the
program's Chinese names are checked in both. Whatever way the test ends,
everything it started ends with it, by process id.
"""

import ctypes
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent / "web"))
import atspi_test as at  # noqa: E402
from atspi_test import R, S, Failure, eventually  # noqa: E402

kCaption = at.kCaption
kProduct = "椅子"
kProductFrame, kResultFrame = "要发明的产品", "发明结果："
# The product field, told by its frame's caption and a role (never the
# frame itself, a panel).
kProductField = re.compile("要发明的产品 (?!panel|面板).+")
kLastBox = "充入2"
# The events that Orca speaks the result field's name at, as the focus
# comes to it, and the last box's state at, as it changes, as Orca 48 and
# Orca 43 log them when they are taken from the queue.
kResultFocused = re.compile(rf"object:state-changed:focused (for \[[^\]]*: '{kResultFrame}'\] .*\(1, "
                            rf"|\[[^\]|]* \| {kResultFrame}\] \(1,)")
kBoxChecked = re.compile(rf"object:state-changed:checked (for \[[^\]]*: '{kLastBox}'\]"
                         rf"|\[[^\]|]* \| {kLastBox}\])")
# Orca's own fault, which any Orca may meet, told by what it logs of it
# (see known_fault): a result field whose focus it took, from a caret move
# that came before the focus, without saying so.
kResultTakenSilently = re.compile(rf"Changing locusOfFocus from .* to \[entry \| {kResultFrame}\]\. Notify: False")
# How a skip for it starts.
kKnownFault = "Orca's own fault: "
kEmptyTold = "发明结果为空"

# A change that Orca has to notice and speak, on a busy machine.
kSpeechSeconds = 60
# CTest's SKIP_RETURN_CODE.
kSkipped = 77
kStartSeconds = 90

# Orca's own words for a box's role and states, in the two languages it
# speaks here.
kOrcaWords = {
    "zh": {"check box": "复选框", "not checked": "未勾选", "checked": "已勾选"},
    "en": {"check box": "check box", "not checked": "not checked", "checked": "checked"},
}
# What Orca says as a box's state changes: that word alone.
kStateChanges = {
    language: {state: re.compile(re.escape(word) + r"\.?") for state, word in words.items()}
    for language, words in kOrcaWords.items()
}


# ------------------------------------------------------------------ set-up

def make_locale(locale, folder):
    """The locale, compiled once into folder (LOCPATH), as a fresh machine
    that has none would need it; made aside and moved in place whole."""
    target = Path(folder) / locale
    if (target / "LC_CTYPE").exists():
        return
    Path(folder).mkdir(parents=True, exist_ok=True)
    aside = Path(tempfile.mkdtemp(prefix=".making-", dir=folder))
    language, charmap = locale.split(".")
    subprocess.run(["localedef", "-i", language, "-f", charmap, str(aside / locale)], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT)
    try:
        (aside / locale).rename(target)
    except OSError:
        if not (target / "LC_CTYPE").exists():
            raise
    shutil.rmtree(aside, ignore_errors=True)


def map_characters(display, characters):
    """Gives each character a key of its own on the display's keyboard, as a
    keyboard with those keys would have, before Orca and the program read the
    keymap. Otherwise xdotool maps each one for a moment itself, and a
    program that reads the keymap after the moment has passed sees a key
    with nothing on it."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDisplayKeycodes.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
    x11.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
    x11.XGetKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int,
                                        ctypes.POINTER(ctypes.c_int)]
    x11.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                           ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
    x11.XFree.argtypes = [ctypes.c_void_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    connection = x11.XOpenDisplay(display.encode())
    if not connection:
        raise Failure(f"cannot open display {display}")
    try:
        low, high, per_key = ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
        x11.XDisplayKeycodes(connection, ctypes.byref(low), ctypes.byref(high))
        count = high.value - low.value + 1
        symbols = x11.XGetKeyboardMapping(connection, low.value, count, ctypes.byref(per_key))
        free = [low.value + i for i in range(count)
                if not any(symbols[i * per_key.value + j] for j in range(per_key.value))]
        x11.XFree(symbols)
        if len(free) < len(characters):
            raise Failure(f"only {len(free)} free keys on the display")
        for code, character in zip(reversed(free), characters):
            # The keysym of any Unicode character.
            keysym = (ctypes.c_ulong * 1)(0x01000000 + ord(character))
            x11.XChangeKeyboardMapping(connection, code, 1, keysym, 1)
        x11.XSync(connection, 0)
    finally:
        x11.XCloseDisplay(connection)


def start_speech(processes, scratch, env):
    """speech-dispatcher on a socket of its own, its espeak-ng module, into
    ALSA's null device. Gives back its address for Orca."""
    config = scratch / "speechd"
    (config / "modules").mkdir(parents=True)
    shutil.copy("/etc/speech-dispatcher/modules/espeak-ng.conf", config / "modules")
    (config / "speechd.conf").write_text(
        'AudioOutputMethod "alsa"\n'
        'AudioALSADevice "null"\n'
        'AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"\n'
        'DefaultModule espeak-ng\n'
        'LogLevel 3\n')
    socket = scratch / "speechd.sock"
    speechd = processes.start("speech-dispatcher", [
        "speech-dispatcher", "--run-single", "--timeout", "0", "--config-dir", str(config),
        "--communication-method", "unix_socket", "--socket-path", str(socket),
        "--pid-file", str(scratch / "speechd.pid"), "--log-dir", str(scratch / "speechd-log")], env)

    def listening():
        if speechd.poll() is not None:
            raise Failure(f"speech-dispatcher ended ({speechd.returncode}): "
                          f"{processes.log('speech-dispatcher')}")
        return [] if socket.exists() else ["no socket yet"]

    eventually("speech-dispatcher listening", listening, kStartSeconds)
    return f"unix_socket:{socket}"


class Speech:
    """What Orca said, from its debug log, which its customizations make
    line-buffered: one utterance per SPEECH OUTPUT line."""

    # After the time stamp; then the voice, if any.
    kLine = re.compile(r" - SPEECH OUTPUT: '(.*)'(?: ?\{.*\}| ?ACSS.*)?$")

    # Orca queues the events it takes from the bus and handles them one by
    # one, by priority (Orca 48: a focus before a caret move that came with
    # it). Every event queued and taken again: nothing of the last key waits.
    kQueued = " - EVENT MANAGER: Queueing "
    kTaken = " - EVENT MANAGER: Dequeued "
    # Each event it handles, between these two (Orca 48's, then Orca
    # 43's); what it says of the event is logged in between.
    kStarted = re.compile(r"^vvvvv (START .* )?(PROCESS )?OBJECT EVENT ")
    kFinished = re.compile(r"^\^\^\^\^\^ (FINISHED .* )?(PROCESS )?OBJECT EVENT ")

    def __init__(self, log, orca, processes, where, known_misses=False):
        self.log, self.orca, self.processes = log, orca, processes
        # Where the focus is, told along with what Orca missed.
        self.where = where
        self.mark = 0
        # The log's length at the mark: the next step's events come after.
        self.log_mark = 0
        # Whether a step that Orca may miss is given up as soon as Orca has
        # handled the event it should have spoken of (see kOrcaMayMiss).
        self.known_misses = known_misses

    def lines(self):
        if not self.log.exists():
            return []
        return self.log.read_text(encoding="utf-8", errors="replace").splitlines()

    def all(self):
        said = []
        for line in self.lines():
            match = self.kLine.search(line)
            if match:
                said.append(match.group(1))
        return said

    def waiting_events(self):
        lines = self.lines()
        return (sum(1 for line in lines if self.kQueued in line)
                - sum(1 for line in lines if self.kTaken in line))

    def since_mark(self):
        return self.all()[self.mark:]

    def handled(self, lines, event):
        """Whether Orca has taken the event (a pattern of its Dequeued line)
        and finished with it and every other event it took after it."""
        taken = next((i for i, line in enumerate(lines) if self.kTaken in line and event.search(line)), None)
        if taken is None:
            return False
        after = lines[taken:]
        started = sum(1 for line in after if self.kStarted.match(line))
        return started > 0 and started == sum(1 for line in after if self.kFinished.match(line))

    def known_fault(self, what, lines):
        """Why Orca, whatever its version, said nothing where it should
        have, where the log of the step shows its own fault as the cause;
        or None. Asked only once it has nothing left waiting.

        Chromium now and then tells the caret move in the result field
        before the field's focus: Orca then moves there on the caret move,
        in silence, and takes the focus for no change."""
        if (what.startswith(("Tab to the result", "back to the result"))
                and self.handled(lines, kResultFocused)
                and any(kResultTakenSilently.search(line) for line in lines)):
            return "it took the result field's focus from a caret move before it, in silence"
        return None

    def hear(self, what, *wanted, seconds=None, spoken_at=None):
        """Waits until Orca has said, since the last mark, every wanted text
        (each within one utterance, in that order) and has no event left
        waiting in its queue; sets the mark after the last one and gives back
        what was said up to it.

        spoken_at is the event (a pattern of Orca's Dequeued line) that Orca
        speaks the wanted texts at. Where a miss of this step is known, once
        Orca has handled that event and has nothing left waiting without
        having said them, they will not come: the step fails at once, rather
        than at the end of the wait.

        A key pressed while an event of the last one still waits can lose
        what Orca says to it: Orca 48 in Firefox, in browse mode, takes a
        caret move left waiting in the result field (from a Tab that passed
        through it) for the user moving there, after the focus has reached
        a box, and then no longer tells that box's state as it changes."""
        def check():
            if self.orca.poll() is not None:
                raise Failure(f"Orca ended ({self.orca.returncode}): {self.processes.log('orca')}")
            lines = self.lines()
            said = self.since_mark()
            at_ = 0
            for want in wanted:
                while at_ < len(said) and not heard(want, said[at_]):
                    at_ += 1
                if at_ == len(said):
                    missed = f"not said: {want!r}; said: {said[-12:]}"
                    step = lines[self.log_mark:]
                    if not self.waiting_events():
                        fault = self.known_fault(what, step)
                        if fault:
                            raise Failure(f"{kKnownFault}{what}: {fault}:\n  {missed}")
                        if self.known_misses and spoken_at and self.handled(step, spoken_at):
                            raise Failure(f"{what}, Orca done with the event it speaks at:\n  {missed}")
                    return [missed]
                at_ += 1
            self._heard = at_
            waiting = self.waiting_events()
            return [f"{waiting} events still waiting in Orca's queue"] if waiting else []

        try:
            eventually(what, check, seconds or kSpeechSeconds)
        except Failure as failure:
            raise Failure(f"{failure}\n  the focus: {self.where()}") from None
        said = self.since_mark()[:self._heard]
        self.mark += self._heard
        self.log_mark = len(self.lines())
        print(f"  {what}: {' / '.join(said)}")
        return said


def heard(want, utterance):
    """A text within the utterance, or a pattern that is the whole of it."""
    if isinstance(want, re.Pattern):
        return want.fullmatch(utterance.strip()) is not None
    return want in utterance


def key(env, *keys):
    subprocess.run(["xdotool", "key", "--delay", "60", *keys], env=env, check=True)


def type_text(env, text):
    # xdotool reads its argument by the locale; C.UTF-8 is in every glibc.
    subprocess.run(["xdotool", "type", "--delay", "120", text], env={**env, "LC_ALL": "C.UTF-8"}, check=True)


# ------------------------------------------------------------------ checks

def find_control(bus, roles, name):
    """The control, in whichever application tells it."""
    return at.find_object(bus, lambda ref: bus.role(ref) in roles and bus.name(ref) == name)


def focused_control(bus):
    """The role and name of what has the focus, in whichever application."""
    found = at.find_object(
        bus, lambda ref: S.FOCUSED in bus.states(ref) and bus.role(ref) not in {R.FRAME, R.WINDOW, R.DOCUMENT_WEB})
    return f"{at.role_name(bus.role(found))} {bus.name(found)!r}" if found else "nowhere"


def text_of(bus, ref):
    return bus.call(ref, "Text", "GetText", at.GLib.Variant("(ii)", (0, -1)))[0]


def run(target, locale, locale_dir, known_misses):
    scratch = Path(tempfile.mkdtemp(prefix="vantrel2-orca-"))
    processes = None
    passed = False
    try:
        runtime = scratch / "runtime"
        runtime.mkdir(mode=0o700)
        home = scratch / "home"
        home.mkdir()
        env = {
            "PATH": os.environ.get("PATH", os.defpath),
            "HOME": str(home),
            "XDG_RUNTIME_DIR": str(runtime),
            "XDG_CONFIG_HOME": str(home / ".config"),
            "XDG_CACHE_HOME": str(home / ".cache"),
            "XDG_DATA_HOME": str(home / ".local" / "share"),
        }
        words, changes = kOrcaWords["en"], kStateChanges["en"]
        if locale:
            make_locale(locale, locale_dir)
            env["LOCPATH"] = str(Path(locale_dir).resolve())
            env["LANG"] = locale
            words, changes = kOrcaWords["zh"], kStateChanges["zh"]
        processes = at.Processes(scratch)
        env["DISPLAY"] = at.start_xvfb(processes, env)
        map_characters(env["DISPLAY"], kProduct)
        at.start_window_manager(processes, env)
        env["DBUS_SESSION_BUS_ADDRESS"] = at.start_session_bus(processes, env)
        bus = at.Bus(env["DBUS_SESSION_BUS_ADDRESS"])
        env["SPEECHD_ADDRESS"] = start_speech(processes, scratch, env)

        # Orca's settings folder, with customizations that make its debug
        # log line-buffered, so that what it said is there as it says it.
        prefs = scratch / "orca"
        prefs.mkdir()
        (prefs / "orca-customizations.py").write_text(
            "import orca.debug\n"
            "if orca.debug.debugFile is not None:\n"
            "    orca.debug.debugFile.reconfigure(line_buffering=True)\n")
        log = scratch / "orca-debug.log"
        kind, path, engine = target
        app_env = dict(env)
        if kind == "page":
            # The browser first, up to the page's document on the bus: a
            # browser that starts on a fresh profile starts twice over, and
            # Orca 43 takes the first one's end for the page's.
            command = at.kEngines[engine](Path(path).resolve().as_uri(), scratch, app_env)
            browser = processes.start(engine, command, app_env)

            def document_told():
                if browser.poll() is not None:
                    raise Failure(f"{engine} ended ({browser.returncode}): {processes.log(engine)}")
                return [] if at.find_document(bus) else ["no document yet"]

            eventually("the page on the accessibility bus", document_told, kStartSeconds)
        orca = processes.start("orca", ["orca", "--user-prefs", str(prefs), "--debug-file", str(log)], env)
        speech = Speech(log, orca, processes, lambda: focused_control(bus), known_misses)
        speech.hear("Orca started", "Screen reader on." if not locale else "屏幕阅读器", seconds=kStartSeconds)
        if kind == "program":
            processes.start("vantrel2", [path], app_env)
        speech.hear("the window at start", kCaption, kProductField, seconds=kStartSeconds)

        # Typed into the product field, which has the focus; what Orca
        # echoes of it depends on how fast the engine tells each character.
        product = find_control(bus, {R.TEXT, R.ENTRY}, kProductFrame)
        if not product:
            raise Failure("the product field not on the accessibility bus")
        type_text(env, kProduct)
        eventually("the product typed", lambda: [] if text_of(bus, product) == kProduct
                   else [f"Text3 holds {text_of(bus, product)!r}"], kSpeechSeconds)
        key(env, "Tab")
        speech.hear("Tab to the button", "笨！快发明")
        key(env, "Tab")
        speech.hear("Tab to the result", "发明结果：", spoken_at=kResultFocused)
        key(env, "Tab")
        said = speech.hear("Tab to the last box", kLastBox)
        if not any(words["check box"] in s and words["not checked"] in s for s in said):
            raise Failure(f"{kLastBox} not told as an unticked box: {said}")
        key(env, "space")
        speech.hear("the box ticked", changes["checked"], spoken_at=kBoxChecked)
        key(env, "shift+Tab")
        speech.hear("back to the result", "发明结果：", spoken_at=kResultFocused)
        key(env, "shift+Tab")
        speech.hear("back to the button", "笨！快发明")

        button = find_control(bus, {R.PUSH_BUTTON}, "笨！快发明")
        # A multi-line field: Qt tells it as text, the engines as an entry.
        result = find_control(bus, {R.TEXT, R.ENTRY}, kResultFrame)
        if not button or not result:
            raise Failure("the button or the result field not on the accessibility bus")

        # The phrase: the result field's text once the press is over.
        phrase = []

        def composed():
            text = text_of(bus, result)
            phrase[:] = [text]
            return [] if text.endswith("的" + kProduct) else [f"Text2 holds {text!r}"]

        def still_on_button(what):
            if S.FOCUSED not in bus.states(button):
                raise Failure(f"{what}: the focus left the button")

        key(env, "space")
        eventually("a phrase composed", composed, kSpeechSeconds)
        speech.hear("the phrase told after the press", phrase[0])
        still_on_button("the press")

        key(env, "Insert+KP_Enter")
        speech.hear("the title read", kCaption)

        key(env, "Tab")
        speech.hear("Tab to the result again", "发明结果：", spoken_at=kResultFocused)
        key(env, "Tab")
        speech.hear("Tab to the last box again", kLastBox)
        key(env, "space")
        speech.hear("the box unticked", changes["not checked"], spoken_at=kBoxChecked)
        key(env, "shift+Tab")
        speech.hear("back to the result again", "发明结果：", spoken_at=kResultFocused)
        key(env, "shift+Tab")
        speech.hear("back to the button again", "笨！快发明")
        key(env, "space")
        speech.hear("an empty result told", kEmptyTold)
        still_on_button("the press with no box")
        passed = True
    finally:
        if processes:
            try:
                processes.stop_all()
            finally:
                if os.environ.get("VANTREL2_ORCA_KEEP"):
                    print(f"kept {scratch}")
                else:
                    keep_logs(scratch, passed)
                    shutil.rmtree(scratch, ignore_errors=True)


def keep_logs(scratch, passed):
    """A run that did not pass leaves the logs of what it started (Orca's
    debug log among them) in a folder of their own, as the evidence of a
    fault that comes once in hundreds of runs."""
    if passed:
        return
    kept = Path(tempfile.mkdtemp(prefix="vantrel2-orca-logs-"))
    for log in scratch.glob("*.log"):
        shutil.move(str(log), kept / log.name)
    print(f"logs kept in {kept}")


# Orca after 43 (48, in Debian 13) on the page: now and then it loses a
# step to the order in which it takes the browsers' events, its doing, not
# the page's, so a miss there is told as a skip and gates nothing. It takes a
# focus change before a caret move that came with it: Firefox tells the
# caret move in the result field a moment after the focus, and when that
# waits until the focus is on a box, Orca takes it for the user moving back
# into the field and says nothing of the box's state; when it takes
# Chromium's caret move, which comes first, before the focus, it moves to the
# field in silence and then takes the focus for no change.
kGatedOrcaMajor = 43
# The steps it may lose so; any other step missed fails there too.
kOrcaMayMiss = (
    "the box ticked", "the box unticked",
    "Tab to the result", "back to the result",
)
kOrcaVersionFile = Path("/usr/lib/python3/dist-packages/orca/orca_platform.py")


def orca_major():
    match = re.search(r'^version\s*=\s*"(\d+)', kOrcaVersionFile.read_text(), re.MULTILINE)
    return int(match.group(1)) if match else None


def main():
    options = dict(a[2:].split("=", 1) for a in sys.argv[1:] if a.startswith("--") and "=" in a)
    if "program" in options:
        target = ("program", options["program"], None)
    elif "page" in options and options.get("engine") in at.kEngines:
        target = ("page", options["page"], options["engine"])
    else:
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    locale = options.get("locale")
    if locale == "none":
        locale = None
    if locale and "locale-dir" not in options:
        print("--locale needs --locale-dir", file=sys.stderr)
        return 2

    def stop(signum, _frame):
        raise Failure(f"stopped by signal {signum}")

    for signum in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
        signal.signal(signum, stop)

    started = time.monotonic()
    what = target[2] or "the Qt window"
    major = orca_major()
    gated = target[0] == "program" or major == kGatedOrcaMajor
    if not gated:
        print(f"Expected: Orca {major} on the page may miss a step now and then (a box's state, the "
              f"result field's name), as the order in which it takes the browser's events allows; "
              f"such a miss is told as a skip, any other fails. Orca {kGatedOrcaMajor} gates.")
    try:
        run(target, locale, options.get("locale-dir"), not gated)
    except (Failure, at.GLib.Error, subprocess.CalledProcessError) as error:
        known = isinstance(error, Failure) and (
            str(error).startswith(kKnownFault)
            or (not gated and str(error).startswith(kOrcaMayMiss)))
        print(f"{'SKIP (a miss of Orca ' + str(major) + ')' if known else 'FAIL'} {what}, "
              f"{locale or 'no locale'}: {error}")
        return kSkipped if known else 1
    print(f"PASS {what}, {locale or 'no locale'} ({time.monotonic() - started:.1f} s)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
