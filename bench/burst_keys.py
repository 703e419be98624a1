#!/usr/bin/python3
"""Held keys and fast typing with speech on: how fast the real program works off a burst of
keys, and how soon after the last key of a burst its echo starts.

    bench/burst_keys.py BUILD_DIR [KEYS]

Method. The program is started as a user starts it (its shipped files only: speech and the
Kvatra sounds on) under a private Xvfb display, in a D-Bus session of its own with the
accessibility bus on, playing through its own PipeWire stream to a private, headless PipeWire
server whose sink monitor is recorded cycle by cycle (bench/monitor_record, as in
bench/desktop_latency.py). The game is started and its input dialog ("Enter data") opened.
Two windows are measured, each with two bursts of KEYS keys (200 unless given):

 - input dialog: letters, capitals (typed with Shift) and Left/Right, in a fixed mixed order,
   the last letter followed by one Left;
 - virtual screen (opened with Up in the dialog, opened afresh for each burst): Right,
   letters, capitals and Down, in a fixed mixed order, ending with Right.

Fast burst: the keys go through XTEST (python-xlib, the mechanism xdotool uses) back to
back, each press with its release, as fast as the X server takes them: more keys than any
keyboard repeats or any typist types. Once they are sent, the window's state is read through
the accessibility bus every 5 ms, as a screen reader reads it: the edit box's text and caret,
or the virtual screen's caret. Only the last key brings the window to the state the keys
lead to, so the first read that shows it is the moment the burst has been worked off (a
window that never shows it has lost or misplaced a key: the bench stops);
burst_keys_per_second is KEYS / (that moment - the first key's press).

Held-key burst: the same keys one every 33 ms, as a keyboard repeats a held key (25-33 a
second). burst_last_echo_ms is the time from the last key's press to the first audible
sample (1.5% of full scale) of its echo: the first sound that starts after at least 1 ms of
silence, looked for from 2 ms before the first read that shows the last key handled. The
echo of the key before it sounds until the last key cuts it; the cut leaves that short
silence, and the new echo begins after it. A sample's time is its cycle's receipt at the
monitor plus its place in the cycle, as in desktop_latency.py.

The fast burst's own last echo, timed the same way, is reported on a comment line.

Each figure is printed per window (`input_dialog_...`, `virtual_screen_...`), and under the
plain name the worse of the two.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from kvbench import prepare, start_xvfb, xdotool
from desktop_latency import RATE, THRESHOLD, Recorder, start_sound_server, stop_group, wait_for, wait_silence

POLL_S = 0.005
HELD_KEY_S = 0.033
GAP_SAMPLES = int(0.001 * RATE)


def log(message):
    print(f"# {message}", file=sys.stderr, flush=True)


def find(node, predicate, depth=0):
    if node is None or depth > 12:
        return None
    try:
        if predicate(node):
            return node
        for child in node:
            found = find(child, predicate, depth + 1)
            if found is not None:
                return found
    except Exception:
        return None
    return None


def accessible(pyatspi, predicate, timeout=20):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        app = find(desktop, lambda n: n.getRole() == pyatspi.ROLE_APPLICATION and n.name == "interpret", 0)
        found = find(app, predicate)
        if found is not None:
            return found
        time.sleep(0.2)
    sys.exit("burst_keys: a control never appeared on the accessibility bus")


def dialog_keys(count):
    """Letters, capitals (typed with Shift), Left and Right; the last letter, then Left."""
    pattern = ["a", "B", "c", "Left", "d", "E", "Right", "f", "g", "H", "Left", "i", "k", "Right", "L", "m"]
    return [pattern[i % len(pattern)] for i in range(count - 2)] + ["n", "Left"]


def dialog_state(keys):
    """The edit box's text and caret once the keys are typed into an empty box."""
    text, caret = "", 0
    for key in keys:
        if key == "Left":
            caret = max(caret - 1, 0)
        elif key == "Right":
            caret = min(caret + 1, len(text))
        else:
            text = text[:caret] + key + text[caret:]
            caret += 1
    return text, caret


def screen_keys(count):
    """Right, letters, capitals and Left, ending with two Rights: the caret moves one place on
    every fifth key, stays within the first lines of the screen, and the last key takes it
    further than it has been."""
    pattern = ["Right", "a", "Right", "B", "Left"]
    return [pattern[i % len(pattern)] for i in range(count - 2)] + ["Right", "Right"]


def screen_caret(keys):
    return sum(1 if key == "Right" else -1 if key == "Left" else 0 for key in keys)


class Keyboard:
    def __init__(self, display_name):
        from Xlib import X, XK, display as xdisplay
        from Xlib.ext import xtest
        self.X, self.xtest = X, xtest
        self.dpy = xdisplay.Display(display_name)
        self.codes = {}
        self.shift = self.dpy.keysym_to_keycode(XK.string_to_keysym("Shift_L"))
        for name in ("Left", "Right", "Down", "Up") + tuple("abcdefghijklmnopqrstuvwxyz"):
            self.codes[name] = self.dpy.keysym_to_keycode(XK.string_to_keysym(name))

    def send(self, key):
        """Presses and releases one key (a capital with Shift); the press's monotonic time."""
        shifted = len(key) == 1 and key.isupper()
        code = self.codes[key.lower() if len(key) == 1 else key]
        fake = self.xtest.fake_input
        if shifted:
            fake(self.dpy, self.X.KeyPress, self.shift)
        t = time.monotonic()
        fake(self.dpy, self.X.KeyPress, code)
        fake(self.dpy, self.X.KeyRelease, code)
        if shifted:
            fake(self.dpy, self.X.KeyRelease, self.shift)
        self.dpy.flush()
        return t


def state_reader(node, kind):
    text = node.queryText()
    if kind == "text":
        return lambda: (text.getText(0, -1), text.caretOffset)
    return lambda: text.caretOffset


def worked_off(read, t_from, expected, timeout=300):
    """When the window first showed the state the keys lead to (no earlier key leads there)."""
    state = None
    while time.monotonic() - t_from < timeout:
        state = read()
        if state == expected:
            return time.monotonic()
        time.sleep(POLL_S)
    sys.exit(f"burst_keys: a key was lost or misplaced: the window shows {state!r}, not {expected!r}")


def fast_burst(keyboard, keys, read, expected, recorder):
    """KEYS / seconds from the first key until the window shows its final state, and from
    the last key's press to its echo (ms, or None)."""
    t_first = t_last = keyboard.send(keys[0])
    for key in keys[1:]:
        t_last = keyboard.send(key)
    keyboard.dpy.sync()
    t_done = worked_off(read, t_first, expected)
    onset = onset_after(recorder, max(t_last, t_done - 0.002))
    last_echo = None if onset is None else (recorder.sample_time(onset) - t_last) * 1000
    return len(keys) / (t_done - t_first), t_done - t_first, last_echo


def onset_after(recorder, t_from, timeout=3.0):
    """The first loud sample after t_from that follows at least GAP_SAMPLES of silence."""
    start = recorder.sample_at(t_from)
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        with recorder.lock:
            samples = recorder.samples
            quiet = GAP_SAMPLES if start == 0 else 0
            for i in range(start, len(samples)):
                if abs(samples[i]) > THRESHOLD:
                    if quiet >= GAP_SAMPLES:
                        return i
                    quiet = 0
                else:
                    quiet += 1
        time.sleep(0.05)
    return None


def held_burst(keyboard, keys, read, expected, recorder):
    t_next = time.monotonic()
    t_last = None
    for key in keys:
        while time.monotonic() < t_next:
            time.sleep(0.0005)
        t_last = keyboard.send(key)
        t_next += HELD_KEY_S
    keyboard.dpy.sync()
    # The last key's echo starts once the window has handled it (earlier keys' echoes, cut
    # short by the keys after them, may sound until then).
    t_handled = worked_off(read, t_last, expected)
    onset = onset_after(recorder, max(t_last, t_handled - 0.002))
    if onset is None:
        return None
    return (recorder.sample_time(onset) - t_last) * 1000


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    if not args:
        sys.exit(__doc__)
    build = os.path.abspath(args[0])
    count = int(args[1]) if len(args) > 1 else 200
    if os.environ.get("KV_BURST_BENCH_SESSION") != "1":
        env = dict(os.environ, KV_BURST_BENCH_SESSION="1")
        os.execvpe("dbus-run-session", ["dbus-run-session", "--", "/usr/bin/python3", os.path.abspath(__file__),
                                        *sys.argv[1:]], env)
    import pyatspi

    work = tempfile.mkdtemp(prefix="kv_burst_")
    procs = []
    app = None
    recorder = None
    try:
        env = dict(os.environ)
        for var in ("ALSOFT_DRIVERS", "ALSOFT_CONF", "PULSE_SERVER", "QT_QPA_PLATFORM"):
            env.pop(var, None)
        env["HOME"] = f"{work}/home"
        env["XDG_RUNTIME_DIR"] = f"{work}/xdg"
        env["XDG_CONFIG_HOME"] = f"{work}/home/.config"
        os.makedirs(env["HOME"])
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
        os.environ.update(env)
        start_sound_server(env, procs)
        xvfb, env["DISPLAY"] = start_xvfb()
        procs.append(xvfb)
        recorder = Recorder(env, build)
        prepare(build, work)
        app_env = dict(env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        app = subprocess.Popen([f"{work}/bin/interpret"], cwd=f"{work}/run", env=app_env,
                               stdout=open(f"{work}/app.log", "w"), stderr=subprocess.STDOUT)
        os.environ["DISPLAY"] = env["DISPLAY"]
        from desktop_latency import open_input_dialog
        dialog = open_input_dialog(env)
        wait_silence(recorder, 300)
        keyboard = Keyboard(env["DISPLAY"])
        results = {}

        edit = accessible(pyatspi, lambda n: n.getRole() == pyatspi.ROLE_TEXT and n.getState().contains(
            pyatspi.STATE_FOCUSED))
        read = state_reader(edit, "text")
        keys = dialog_keys(count)
        rate, span, fast_echo = fast_burst(keyboard, keys, read, dialog_state(keys), recorder)
        wait_silence(recorder, 300)
        last_echo = held_burst(keyboard, keys, read, dialog_state(keys + keys), recorder)
        results["input_dialog"] = (rate, last_echo)
        log(f"input dialog: fast burst worked off in {span:.2f} s, its last echo {fast_echo:.1f} ms after its last key"
            if fast_echo is not None else f"input dialog: fast burst worked off in {span:.2f} s, its last echo not heard")
        wait_silence(recorder, 300)

        xdotool(env, "windowfocus", "--sync", dialog)
        keyboard.send("Up")
        screen = accessible(pyatspi, lambda n: n.getRole() != pyatspi.ROLE_FRAME and n.name == "Obrazovka" and
                            n.getState().contains(pyatspi.STATE_FOCUSED))
        wait_silence(recorder, 300)
        read = state_reader(screen, "caret")
        keys = screen_keys(count)
        rate, span, fast_echo = fast_burst(keyboard, keys, read, screen_caret(keys), recorder)
        wait_silence(recorder, 300)
        # Opened again, the caret is back at the start, with room for the second burst.
        xdotool(env, "key", "Escape")
        wait_silence(recorder, 300)
        xdotool(env, "windowfocus", "--sync", dialog)
        keyboard.send("Up")
        wait_silence(recorder, 300)
        last_echo = held_burst(keyboard, keys, read, screen_caret(keys), recorder)
        results["virtual_screen"] = (rate, last_echo)
        log(f"virtual screen: fast burst worked off in {span:.2f} s, its last echo {fast_echo:.1f} ms after its last key"
            if fast_echo is not None else f"virtual screen: fast burst worked off in {span:.2f} s, its last echo not heard")

        print(f"keys: {count}")
        for window, (rate, last_echo) in results.items():
            print(f"{window}_burst_keys_per_second: {rate:.1f}")
            print(f"{window}_burst_last_echo_ms: {last_echo:.1f}" if last_echo is not None else
                  f"{window}_burst_last_echo_ms: nan")
        print(f"burst_keys_per_second: {min(r for r, _ in results.values()):.1f}")
        echoes = [e for _, e in results.values()]
        print(f"burst_last_echo_ms: {max(echoes):.1f}" if None not in echoes else "burst_last_echo_ms: nan")
    finally:
        if app:
            app.kill()
            app.wait()
        if recorder:
            recorder.stop()
        for proc in reversed(procs):
            stop_group(proc)
        if os.environ.get("KEEP_WORK"):
            log(f"kept {work}")
        else:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
