#!/usr/bin/python3
"""What the real program costs while nothing happens, under a private Xvfb display with
OpenAL's null output (paced like a sound card) and a D-Bus session of its own.

    bench/idle_keywait.py BUILD_DIR [--desktop]

--desktop: through the output the program takes on a desktop instead (our PipeWire stream
when a server answers: run it under scripts/with-private-pipewire.sh).

- idle_cpu_percent: the program as a user starts it (default settings: speech and the Kvatra
  sounds on) sitting in its main window; whole-process processor time over 20 s, counted from
  5 s after the window is shown (start-up speech and sounds have ended by then).
- keywait_silent_cpu_percent: with the Kvatra sounds off (kvatrasounds=0 in the settings),
  the game started (Ctrl+S) and waiting at its title for a key; whole process over 10 s,
  counted from 8 s after the start (the title has been spoken by then).
Processor time is the sum of the scheduler's run time of every thread (/proc/PID/task/*/
schedstat), so it is exact to the nanosecond; a thread that ends during the window would
be missed (none does).
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from kvbench import prepare, process_cpu_s, start_xvfb, xdotool

IDLE_SETTLE_S, IDLE_S = 5.0, 20.0
KEYWAIT_SETTLE_S, KEYWAIT_S = 8.0, 10.0


def cpu_percent_over(pid, seconds):
    c0, t0 = process_cpu_s(pid), time.monotonic()
    time.sleep(seconds)
    return 100.0 * (process_cpu_s(pid) - c0) / (time.monotonic() - t0)


def run_program(work, env, measure):
    proc = subprocess.Popen([f"{work}/bin/interpret"], cwd=f"{work}/run", env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        main = xdotool(env, "search", "--sync", "--onlyvisible", "--name", "^interpret - ")
        if not main:
            sys.exit("idle_keywait: no main window")
        return measure(proc.pid, main[0])
    finally:
        proc.kill()
        proc.wait()


def idle(pid, _main):
    time.sleep(IDLE_SETTLE_S)
    return cpu_percent_over(pid, IDLE_S)


def keywait(env):
    def measure(pid, main):
        xdotool(env, "windowfocus", "--sync", main)
        xdotool(env, "key", "ctrl+s")
        time.sleep(KEYWAIT_SETTLE_S)
        return cpu_percent_over(pid, KEYWAIT_S)
    return measure


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    desktop = "--desktop" in sys.argv[2:]
    if os.environ.get("KV_IDLE_BENCH_SESSION") != "1":
        env = dict(os.environ, KV_IDLE_BENCH_SESSION="1")
        os.execvpe("dbus-run-session", ["dbus-run-session", "--", "/usr/bin/python3", os.path.abspath(__file__),
                                        *sys.argv[1:]], env)
    xvfb, disp = start_xvfb()
    work = tempfile.mkdtemp(prefix="kv_idle_")
    try:
        env = dict(os.environ, DISPLAY=disp)
        if not desktop:
            env["ALSOFT_DRIVERS"] = "null"
        env.pop("QT_QPA_PLATFORM", None)
        prepare(build, work)
        idle_percent = run_program(work, env, idle)
        with open(f"{work}/bin/interpret.ini", "w") as ini:
            ini.write("[sounds]\nkvatrasounds=0\n")
        keywait_percent = run_program(work, env, keywait(env))
        print(f"load_average: {os.getloadavg()[0]:.2f}")
        print(f"idle_cpu_percent: {idle_percent:.3f}")
        print(f"keywait_silent_cpu_percent: {keywait_percent:.3f}")
    finally:
        xvfb.kill()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
