#!/usr/bin/python3
"""Key to audible on the desktop's own sound server: the real program, under Xvfb, playing
through the output it takes on a desktop (its own PipeWire stream; with --openal-pulse,
OpenAL's PulseAudio back end as before that stream existed) to a private, headless PipeWire
with pipewire-pulse and wireplumber, against speech-dispatcher's espeak-ng module speaking
the same characters to the same sink, as a screen reader speaks typed characters.

    bench/desktop_latency.py BUILD_DIR [KEYS] [--openal-pulse] [--editor]

Method. The program is started with its shipped files only (no user settings; ALSOFT_LOGLEVEL=3
only so that OpenAL Soft logs the buffer the server granted its PulseAudio stream), the game
is started and its input dialog opened. A recorder (bench/monitor_record: a PipeWire stream
of the sink's monitor, mono 48 kHz, asking for 256-frame cycles, the cycle PipeWire's pulse
service holds a PulseAudio client such as parec to) receives the sink's output cycle by
cycle. For every key (at least 100, letters a-z):
 - the bench waits for 250 ms of silence at the monitor, then sends the key press through
   XTEST (python-xlib, the mechanism xdotool uses) and syncs with the X server; the key's time
   is taken just before the request (the sync round trip is reported as its error);
 - the first sample whose magnitude passes 1.5% of full scale after that time is the echo's
   first audible sample; from the key's time to that sample is one key-to-audible figure;
 - after silence again, the same character is sent to speech-dispatcher (CHAR, as a screen
   reader does on key echo), timed from just before the request (the screen reader's own way
   from the key to that request is not counted: in its favour).
Keys come one at a time, each after both voices have fallen silent, as a slow typist's keys
come: the program's device has stopped mixing by then (it does after 0.3 s without sound; its
PipeWire stream stays scheduled, playing silence, for 5 s more). Every twentieth key comes
after 6 s of silence (the stream is no longer scheduled), every other tenth one after 3 s,
and every tenth other one 0.1 s after the echo of a key before it has ended,
while the device still mixes (through PulseAudio with the server's stream buffer, tlength,
full ahead of it): each reported on its own, not in the main figures.

With --editor the same keys, by the same method, are first typed into the program editor
(opened from the main window with Ctrl+N, a new empty program) and reported as
editor_key_to_audible_ms_*; then the input dialog is measured as always, in the same run, so
that the two figures compare under the same load.

Recording clock against the key clock. Key times are CLOCK_MONOTONIC in this process. For
every graph cycle the recorder writes the cycle's start as the graph's driver stamped it and
the moment the recorder received the cycle, both CLOCK_MONOTONIC, with the cycle's frames. A
sample's time is its cycle's receipt plus its place in the cycle: where a sound card with no
buffer of its own would play it, the moment the cycle's output exists. Cycles change length
while a stream that asks for shorter ones plays (the program's PipeWire stream asks for 128
frames); each cycle carries its own times, so that costs nothing. The bench prints the
receipt's lag behind the driver's stamp (p50, p95: the two clocks agree within that), the
cycle length at our echoes' onsets, the drift of the frame count against the driver's clock
and the count of cycles that do not follow from the one before (both only say how often the
graph changed its cycle), and the XTEST round trip: together the error of each figure. A real
sound card adds its own buffer to both programs alike.
"""
import array
import bisect
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

from kvbench import prepare, start_xvfb, xdotool

RATE = 48000
# The recorder's own request: the cycle a PulseAudio client such as parec is held to (the
# server's pulse.min.quantum), as the recordings before the native output were made. A
# stream that asks for shorter cycles gets them while it plays.
RECORD_CYCLE = 256
THRESHOLD = int(0.015 * 32768)
SILENCE_S = 0.25


def log(message):
    print(f"# {message}", file=sys.stderr, flush=True)


class Recorder:
    """The sink's monitor, cycle by cycle, with each cycle's times (bench/monitor_record)."""

    def __init__(self, env, build):
        self.proc = subprocess.Popen([f"{build}/bench/monitor_record", "auto_null", str(RECORD_CYCLE)],
                                     stdout=subprocess.PIPE, env=env)
        self.samples = array.array("h")
        # Every graph cycle: (first sample, frames, driver's start, our receipt), the times
        # in CLOCK_MONOTONIC seconds.
        self.cycles = []
        self.lock = threading.Lock()
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        fd = self.proc.stdout.fileno()
        pending = b""
        while True:
            data = os.read(fd, 65536)
            if not data:
                return
            data = pending + data
            pos = 0
            with self.lock:
                while pos + 20 <= len(data):
                    frames = int.from_bytes(data[pos:pos + 4], "little")
                    if pos + 20 + 2 * frames > len(data):
                        break
                    driver_ns = int.from_bytes(data[pos + 4:pos + 12], "little", signed=True)
                    got_ns = int.from_bytes(data[pos + 12:pos + 20], "little", signed=True)
                    self.cycles.append((len(self.samples), frames, driver_ns / 1e9, got_ns / 1e9))
                    self.samples.frombytes(data[pos + 20:pos + 20 + 2 * frames])
                    pos += 20 + 2 * frames
            pending = data[pos:]

    def sample_time(self, n):
        """When sample n was audible: its cycle's receipt at the monitor plus its place in the
        cycle, as a sound card with no buffer of its own would play the cycle's frames."""
        with self.lock:
            i = bisect.bisect_right(self.cycles, (n, float("inf"))) - 1
            first, _, _, got = self.cycles[i]
        return got + (n - first) / RATE

    def cycle_at(self, n):
        with self.lock:
            i = bisect.bisect_right(self.cycles, (n, float("inf"))) - 1
            return self.cycles[i][1]

    def sample_at(self, t):
        """The first sample of the first cycle received at or after time t."""
        with self.lock:
            found = len(self.samples)
            for first, _, _, got in reversed(self.cycles):
                if got < t:
                    break
                found = first
        return found

    def count(self):
        with self.lock:
            return len(self.samples)

    def first_loud(self, start, end):
        with self.lock:
            for i in range(max(start, 0), min(end, len(self.samples))):
                if abs(self.samples[i]) > THRESHOLD:
                    return i
        return None

    def quiet_since(self, span):
        with self.lock:
            tail = self.samples[-span:] if len(self.samples) >= span else None
        return tail is not None and max(abs(v) for v in tail) <= THRESHOLD

    def stop(self):
        self.proc.terminate()
        self.proc.wait()

    def clock_check(self):
        """How the recording's times hold: the receipt's lag behind the driver's cycle start
        (ms, p50 and p95), the drift of the frame count against the driver's clock (ppm), and
        the cycles whose start does not follow from the one before (frames lost or doubled)."""
        with self.lock:
            cycles = list(self.cycles[10:])
        lags = sorted((got - driver) * 1000 for _, _, driver, got in cycles)
        (n0, _, d0, _), (n1, _, d1, _) = cycles[0], cycles[-1]
        drift_ppm = ((n1 - n0) / RATE / (d1 - d0) - 1.0) * 1e6
        breaks = sum(1 for a, b in zip(cycles, cycles[1:]) if abs((b[2] - a[2]) - a[1] / RATE) > 0.0005)
        return lags[len(lags) // 2], lags[int(len(lags) * 0.95)], drift_ppm, breaks


def stop_group(proc):
    """Ends a process started in a session of its own, with whatever it started."""
    for sig in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.killpg(proc.pid, sig)
        except ProcessLookupError:
            pass
        try:
            proc.wait(5)
            return
        except subprocess.TimeoutExpired:
            continue


def wait_for(predicate, timeout, step=0.05):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(step)
    return False


def start_sound_server(env, procs):
    for name in ("pipewire", "wireplumber", "pipewire-pulse"):
        procs.append(subprocess.Popen([name], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                      start_new_session=True))
        time.sleep(0.3)
    ok = wait_for(lambda: "auto_null" in subprocess.run(["pactl", "list", "short", "sinks"], env=env,
                                                         capture_output=True, text=True).stdout, 20, 0.2)
    if not ok:
        sys.exit("desktop_latency: the private PipeWire server did not come up with its auto_null sink")
    subprocess.run(["pactl", "set-default-sink", "auto_null"], env=env)


def start_speechd(work, env, procs):
    conf = f"{work}/speechd"
    shutil.copytree("/etc/speech-dispatcher", conf)
    sock = f"{work}/speechd.sock"
    procs.append(subprocess.Popen(["speech-dispatcher", "-s", "-t", "0", "-C", conf, "-S", sock, "-L",
                                   f"{work}/speechd.log"], env=env, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL, start_new_session=True))
    if not wait_for(lambda: os.path.exists(sock), 10):
        sys.exit("desktop_latency: speech-dispatcher did not start")
    import speechd
    client = speechd.SSIPClient("kvbench", address=f"unix_socket:{sock}")
    client.set_output_module("espeak-ng")
    client.set_language("sk")
    client.set_punctuation(speechd.PunctuationMode.NONE)
    return client


def open_input_dialog(env):
    main = xdotool(env, "search", "--sync", "--onlyvisible", "--name", "^interpret - ")
    if not main:
        sys.exit("desktop_latency: no main window")
    xdotool(env, "windowfocus", "--sync", main[0])
    xdotool(env, "key", "ctrl+s")
    # Space until the game leaves its title; then wait for the question.
    deadline = time.monotonic() + 120
    while time.monotonic() < deadline:
        dialog = xdotool(env, "search", "--onlyvisible", "--name", "^Vlo")
        if dialog:
            time.sleep(0.5)
            xdotool(env, "windowfocus", "--sync", dialog[0])
            return dialog[0]
        xdotool(env, "key", "--window", main[0], "space")
        time.sleep(2)
    sys.exit("desktop_latency: the input dialog never opened")


def sink_input_report(env):
    """The latency each stream asked the graph for (node.latency, pactl's view)."""
    out = subprocess.run(["pactl", "list", "sink-inputs"], env=env, capture_output=True, text=True).stdout
    report = []
    for block in out.split("Sink Input #")[1:]:
        name = re.search(r'application\.name = "([^"]*)"', block)
        latency = re.search(r'node\.latency = "([^"]*)"', block)
        report.append(f"{name.group(1) if name else '?'}: node.latency {latency.group(1) if latency else '?'}")
    return report


def granted_buffer(log_path):
    """The program's stream buffer as the server granted it, from OpenAL Soft's own log
    (ALSOFT_LOGLEVEL only adds lines to stderr): minreq and tlength in frames of 8 bytes
    (stereo float) at 44100 Hz."""
    with open(log_path, errors="replace") as f:
        grants = re.findall(r"minreq=(\d+), tlength=(\d+), prebuf=(\d+)", f.read())
    if not grants:
        return "no PulseAudio stream (the program's own PipeWire stream: see its node.latency and cycles)"
    minreq, tlength, prebuf = (int(v) // 8 for v in grants[-1])
    return (f"minreq {minreq} frames ({minreq / 44.1:.1f} ms), tlength {tlength} frames "
            f"({tlength / 44.1:.1f} ms), prebuf {prebuf}")


def measured_quantum(recorder):
    """The graph's usual cycle in frames: the median of the cycles the monitor received."""
    with recorder.lock:
        sizes = sorted(frames for _, frames, _, _ in recorder.cycles)
    return sizes[len(sizes) // 2] if sizes else 0


def find_onset(recorder, event_time, timeout=1.5):
    """Index of the first loud sample after event_time, or None. Silence before the event
    is made sure of, so looking from a little early finds the same sample."""
    start = recorder.sample_at(event_time - 0.01)
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = recorder.first_loud(start, recorder.count())
        if found is not None:
            return found
        time.sleep(0.005)
    return None


def wait_silence(recorder, timeout=5, span_s=SILENCE_S):
    return wait_for(lambda: recorder.quiet_since(int(span_s * RATE)), timeout, 0.02)


def press(dpy, xtest, X, code):
    """Sends one key through XTEST; its monotonic time and the round trip in ms."""
    t_key = time.monotonic()
    xtest.fake_input(dpy, X.KeyPress, code)
    dpy.sync()
    round_trip = (time.monotonic() - t_key) * 1000
    time.sleep(0.02)
    xtest.fake_input(dpy, X.KeyRelease, code)
    dpy.sync()
    return t_key, round_trip


def percentile(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(p * len(values)))]


def measure(dpy, xtest, X, XK, recorder, client, env, keys):
    """Types `keys` letters into the window that has the focus, each followed by the same
    character from speech-dispatcher: (kind, event time, first loud sample) for every onset
    heard, the XTEST round trips, and the streams' latencies seen at the sixth key."""
    letters = "abcdefghijklmnoprstuvyz"
    round_trips = []
    onsets = []  # (kind, event time, first loud sample)
    granted = []
    for i in range(keys):
        ch = letters[i % len(letters)]
        code = dpy.keysym_to_keycode(XK.string_to_keysym(ch))
        kind = {9: "idle", 4: "running"}.get(i % 10, "key")
        if i % 20 == 19:
            kind = "rest"
        if not wait_silence(recorder):
            log(f"key {i}: no silence before it")
        if kind == "idle":
            time.sleep(3.0)  # longer than the program's idle time: its device stops mixing
        if kind == "rest":
            time.sleep(6.0)  # longer than its rest time too: its stream is no longer scheduled
        if kind == "running":
            # A key just after the previous echo has ended: the device still mixes.
            press(dpy, xtest, X, code)
            wait_silence(recorder, span_s=0.1)
        t_key, round_trip = press(dpy, xtest, X, code)
        round_trips.append(round_trip)
        onset = find_onset(recorder, t_key)
        if onset is None:
            log(f"key {i} ({ch}): no echo heard")
        else:
            onsets.append((kind, t_key, onset))
        if i == 5:
            granted = sink_input_report(env)
        wait_silence(recorder)
        t_say = time.monotonic()
        client.char(ch)
        onset = find_onset(recorder, t_say, 3.0)
        if onset is None:
            log(f"speech-dispatcher {i} ({ch}): nothing heard")
        else:
            onsets.append(("speechd", t_say, onset))
    return onsets, round_trips, granted


def open_editor(env):
    main = xdotool(env, "search", "--sync", "--onlyvisible", "--name", "^interpret - ")
    if not main:
        sys.exit("desktop_latency: no main window")
    # Ctrl+N again now and then: the window may not take keys yet while it starts.
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        xdotool(env, "windowfocus", "--sync", main[0])
        xdotool(env, "key", "ctrl+n")
        for _ in range(15):
            editor = xdotool(env, "search", "--onlyvisible", "--name", "^(Editor programu|Program editor)")
            if editor:
                time.sleep(0.5)
                xdotool(env, "windowfocus", "--sync", editor[0])
                return editor[0]
            time.sleep(0.2)
    sys.exit("desktop_latency: the editor never opened")


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    through_pulse = "--openal-pulse" in sys.argv[1:]
    editor = "--editor" in sys.argv[1:]
    build = os.path.abspath(args[0]) if args else None
    if not build:
        sys.exit(__doc__)
    keys = int(args[1]) if len(args) > 1 else 120
    if os.environ.get("KV_DESKTOP_BENCH_SESSION") != "1":
        env = dict(os.environ, KV_DESKTOP_BENCH_SESSION="1")
        os.execvpe("dbus-run-session", ["dbus-run-session", "--", "/usr/bin/python3", os.path.abspath(__file__),
                                        *sys.argv[1:]], env)

    from Xlib import X, XK, display as xdisplay
    from Xlib.ext import xtest

    work = tempfile.mkdtemp(prefix="kv_desktop_")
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
        env["XDG_STATE_HOME"] = f"{work}/home/.local/state"
        os.makedirs(env["HOME"])
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
        os.environ.update(env)

        start_sound_server(env, procs)
        xvfb, env["DISPLAY"] = start_xvfb()
        procs.append(xvfb)
        recorder = Recorder(env, build)
        client = start_speechd(work, env, procs)

        prepare(build, work)
        app_env = dict(env, ALSOFT_LOGLEVEL="3")
        if through_pulse:
            app_env["ALSOFT_DRIVERS"] = "pulse"
        app = subprocess.Popen([f"{work}/bin/interpret"], cwd=f"{work}/run", env=app_env,
                               stdout=open(f"{work}/app.log", "w"), stderr=subprocess.STDOUT)
        dpy = xdisplay.Display(env["DISPLAY"])
        if editor:
            open_editor(env)
            wait_silence(recorder, 30)
            editor_onsets, _, _ = measure(dpy, xtest, X, XK, recorder, client, env, keys)
            wait_silence(recorder)
        open_input_dialog(env)
        wait_silence(recorder, 30)
        onsets, round_trips, granted = measure(dpy, xtest, X, XK, recorder, client, env, keys)
        ours, theirs, after_idle, after_rest, running = [], [], [], [], []
        wait_silence(recorder)
        lag_p50, lag_p95, drift_ppm, breaks = recorder.clock_check()
        quantum = measured_quantum(recorder)
        onset_cycles = []
        for kind, t_event, onset in onsets:
            if kind != "speechd":
                onset_cycles.append(recorder.cycle_at(onset))
            ms = (recorder.sample_time(onset) - t_event) * 1000
            {"key": ours, "idle": after_idle, "rest": after_rest, "running": running, "speechd": theirs}[kind].append(ms)

        print(f"keys: {keys}")
        print(f"keys_heard: {len(ours) + len(after_idle) + len(after_rest) + len(running)}")
        print(f"load_average: {os.getloadavg()[0]:.2f}")
        print(f"desktop_key_to_audible_ms_median: {statistics.median(ours):.2f}")
        print(f"desktop_key_to_audible_ms_p95: {percentile(ours, 0.95):.2f}")
        print(f"desktop_key_to_audible_ms_min: {min(ours):.2f}")
        if after_idle:
            print(f"desktop_key_after_idle_ms_median: {statistics.median(after_idle):.2f}")
            print(f"desktop_key_after_idle_ms_max: {max(after_idle):.2f}")
        if after_rest:
            print(f"desktop_key_after_rest_ms_median: {statistics.median(after_rest):.2f}")
            print(f"desktop_key_after_rest_ms_max: {max(after_rest):.2f}")
        if running:
            print(f"desktop_key_while_mixing_ms_median: {statistics.median(running):.2f}")
            print(f"desktop_key_while_mixing_ms_max: {max(running):.2f}")
        if editor:
            editor_ms = [(recorder.sample_time(onset) - t) * 1000 for kind, t, onset in editor_onsets if kind == "key"]
            print(f"editor_keys_heard: {sum(1 for kind, _, _ in editor_onsets if kind != 'speechd')}")
            print(f"editor_key_to_audible_ms_median: {statistics.median(editor_ms):.2f}")
            print(f"editor_key_to_audible_ms_p95: {percentile(editor_ms, 0.95):.2f}")
            print(f"editor_vs_input_dialog_ratio: {statistics.median(editor_ms) / statistics.median(ours):.3f}")
        print(f"speechd_key_to_audible_ms_median: {statistics.median(theirs):.2f}")
        print(f"speechd_key_to_audible_ms_p95: {percentile(theirs, 0.95):.2f}")
        print(f"desktop_vs_speechd_ratio: {statistics.median(ours) / statistics.median(theirs):.3f}")
        print(f"server_quantum_frames: {quantum}")
        print(f"server_cycle_at_our_onsets_frames_median: {statistics.median(onset_cycles)}")
        print(f"recording_receipt_lag_ms_p50: {lag_p50:.2f}")
        print(f"recording_receipt_lag_ms_p95: {lag_p95:.2f}")
        print(f"recording_frames_drift_ppm: {drift_ppm:.1f}")
        print(f"recording_cycle_breaks: {breaks}")
        print(f"xtest_round_trip_ms_median: {statistics.median(round_trips):.3f}")
        log("ours in key order: " + " ".join(f"{v:.1f}" for v in ours))
        log("theirs in key order: " + " ".join(f"{v:.1f}" for v in theirs))
        for line in granted:
            print(f"# stream: {line}")
        print(f"# granted to the program's stream: {granted_buffer(f'{work}/app.log')}")
        client.close()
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
