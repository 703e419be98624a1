#!/usr/bin/python3
"""Start-up time of the real program to its first shown window (median of repeated starts),
and its resident memory after a whole game, under a private Xvfb display.

    bench/startup_memory.py BUILD_DIR [STARTS]

Prints `startup_to_window_ms_median: N` and `rss_after_game_mb: N` (and a few more lines).
Needs Xvfb, xdotool and python3-xlib.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from Xlib import X, display as xdisplay

from kvbench import prepare, start_xvfb


def time_to_first_map(work, env):
    dpy = xdisplay.Display(env["DISPLAY"])
    root = dpy.screen().root
    root.change_attributes(event_mask=X.SubstructureNotifyMask)
    dpy.sync()
    t0 = time.perf_counter()
    proc = subprocess.Popen([f"{work}/bin/interpret"], cwd=f"{work}/run", env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    elapsed = None
    deadline = t0 + 20
    while time.perf_counter() < deadline:
        if dpy.pending_events() == 0:
            time.sleep(0.0005)
            continue
        event = dpy.next_event()
        if event.type == X.MapNotify:
            elapsed = (time.perf_counter() - t0) * 1000
            break
    proc.kill()
    proc.wait()
    dpy.close()
    return elapsed


def xdo(env, *args):
    return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True).stdout.strip()


def rss_after_game(work, env):
    proc = subprocess.Popen([f"{work}/bin/interpret"], cwd=f"{work}/run", env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    main = xdo(env, "search", "--sync", "--onlyvisible", "--name", "^interpret - ").split("\n")[0]
    # Real input (XTEST) to the focused window, as a user's keyboard gives it.
    xdo(env, "windowfocus", "--sync", main)
    xdo(env, "key", "ctrl+s")
    dialog = ""
    for _ in range(240):
        dialog = xdo(env, "search", "--onlyvisible", "--name", "^Vlo").split("\n")[0]
        if dialog:
            break
        xdo(env, "key", "space")
        time.sleep(0.25)
    if not dialog:
        proc.kill()
        return None
    time.sleep(0.5)
    xdo(env, "windowfocus", "--sync", dialog)
    xdo(env, "type", "x")
    time.sleep(0.3)
    xdo(env, "key", "Return")
    time.sleep(0.5)
    xdo(env, "windowfocus", "--sync", main)
    # The wrong answer is read out, then the continue prompt waits: the space bar ends the
    # run with the summary and the closing sweep. Each key also cuts the speech short.
    for _ in range(120):
        xdo(env, "key", "space")
        time.sleep(0.25)
    with open(f"/proc/{proc.pid}/status") as status:
        rss_kb = next(int(line.split()[1]) for line in status if line.startswith("VmRSS:"))
    proc.kill()
    proc.wait()
    return rss_kb / 1024


def main():
    build_dir = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    starts = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    xvfb, disp = start_xvfb()
    work = tempfile.mkdtemp()
    try:
        prepare(build_dir, work)
        env = dict(os.environ, DISPLAY=disp, ALSOFT_DRIVERS="null")
        env.pop("QT_QPA_PLATFORM", None)
        time_to_first_map(work, env)  # warm the file cache
        times = [t for t in (time_to_first_map(work, env) for _ in range(starts)) if t is not None]
        print(f"startup_starts: {len(times)}")
        print(f"startup_to_window_ms_median: {statistics.median(times):.1f}")
        print(f"startup_to_window_ms_min: {min(times):.1f}")
        print(f"startup_to_window_ms_max: {max(times):.1f}")
        rss = rss_after_game(work, env)
        print(f"rss_after_game_mb: {rss:.1f}" if rss is not None else "rss_after_game_mb: nan")
    finally:
        xvfb.kill()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
