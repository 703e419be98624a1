"""What the benchmarks that run the real program share: a private Xvfb display and a copy of
the program with its shipped files (the executable and alsoft.conf in bin/, data in run/)."""
import os
import random
import shutil
import subprocess
import time

DATA_FILES = ("sounds.dat", "czech.ebt", "czech.eky", "english.eky", "slovak.eky")


def start_xvfb():
    """(process, display name) of a new Xvfb on a free display number."""
    for _ in range(50):
        num = random.randint(500, 900)
        if not os.path.exists(f"/tmp/.X11-unix/X{num}"):
            break
    proc = subprocess.Popen(["Xvfb", f":{num}", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    for _ in range(200):
        if os.path.exists(f"/tmp/.X11-unix/X{num}"):
            break
        time.sleep(0.02)
    time.sleep(0.2)
    return proc, f":{num}"


def prepare(build_dir, work):
    os.makedirs(f"{work}/bin")
    os.makedirs(f"{work}/run")
    shutil.copy(f"{build_dir}/interpret", f"{work}/bin/interpret")
    shutil.copy(f"{build_dir}/alsoft.conf", f"{work}/bin/alsoft.conf")
    for name in DATA_FILES:
        shutil.copy(f"{build_dir}/{name}", f"{work}/run/{name}")


def process_cpu_s(pid):
    """Processor time of every live thread of the process, from the scheduler (ns exact)."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return total / 1e9


def xdotool(env, *args):
    return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True).stdout.split()
