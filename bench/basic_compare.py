#!/usr/bin/python3
"""Our BASIC interpreter against Debian's bwbasic, yabasic and brandy (BBC BASIC) on the same
four CPU-bound programs: a sieve of Eratosthenes, nested FOR loops with arithmetic, building
texts with MID$ and LEFT$, and a loop of nested GOSUBs. Each program is in bench/basic/ as
NAME.bas, written in what our dialect, bwbasic's and BBC BASIC's have in common (line numbers,
upper-case keywords, one FOR or NEXT per line, as bwbasic wants), so those three run the very
same text, and as NAME.yab for yabasic, statement for statement the same work. Each prints only
its few results at the end.

    bench/basic_compare.py [--build DIR] [--reps N] [--interpreters basic,bwbasic,yabasic,brandy]

How it measures:
- Ours runs as bench/basic_run of a Release build (DIR, default build-release, configured and
  built here when needed): the real interpreter on the real runtime screen, with no speech,
  sound or event loop.
- Every run is a whole process with standard input and output on /dev/null and standard error
  discarded: the screen output is produced and sent nowhere (brandy draws on SDL's dummy video
  driver). Its time is the processor time (user + system, every thread) the process used, from
  the kernel's accounting of the reaped child, so other load on the machine does not count.
- Each interpreter also runs an empty program; that is its start-up and exit cost (ours loads
  the Qt libraries, brandy starts SDL). A program's time is the minimum over its runs minus the
  minimum of the empty program: noise only ever adds time, so the minimum is the cleanest
  figure. There are N rounds (default 5) that interleave all programs and interpreters; in each
  round a run that took under 0.25 s (its untimed first run tells) is repeated, up to 10 times
  in a row, so the interpreters that need only milliseconds get as many samples as needed.
- basic_vs_X_ratio is our total over the four programs divided by X's total (below 1.0: ours
  is faster). basic_vs_X_ratio_whole_process is the same with start-up included; the
  per-program lines give each time in seconds and each ratio. bwbasic ends at END by reading
  its command prompt's end of input; brandy's -quit leaves at END.
- Results: a first, untimed run of each program under each interpreter captures its output
  (brandy's through *SPOOL to a file, by a first line added to a copy of the program; bwbasic's
  banner, the output of its empty program, is cut off). The outputs are compared as lists of non-blank
  lines with surrounding blanks removed; a line that reads as a number is compared as that
  number's value, so " 1229" (bwbasic), "      1229" (brandy) and "1229" agree; the closing
  prompt of brandy (">") and bwbasic ("bwBASIC:") is dropped. results_agree is 1 when every
  interpreter printed the same as every other for every program; else the differences go to
  standard error, nothing is timed and the exit status is 1.
"""
import argparse
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROGRAMS_DIR = os.path.join(SOURCE, "bench", "basic")
PROGRAMS = ("sieve", "loops", "texts", "gosub")
TIMEOUT_S = 120

# name: (program file suffix, the empty program, the environment it needs)
DIALECTS = {
    "basic": (".bas", "10 END\n", {}),
    "bwbasic": (".bas", "10 END\n", {}),
    "yabasic": (".yab", "end\n", {}),
    "brandy": (".bas", "10 END\n", {"SDL_VIDEODRIVER": "dummy", "SDL_AUDIODRIVER": "dummy"}),
}
PROMPTS = (">", "bwBASIC:")  # what brandy and bwbasic print when they are left at END


def command(name, path, runner):
    if name == "basic":
        return [runner, path]
    if name == "brandy":
        return ["brandy", "-quit", path]
    return [name, path]


def build_runner(build_dir):
    cache = os.path.join(build_dir, "CMakeCache.txt")
    if not os.path.exists(cache):
        launcher = ["-DCMAKE_CXX_COMPILER_LAUNCHER=ccache", "-DCMAKE_C_COMPILER_LAUNCHER=ccache"] \
            if shutil.which("ccache") else []
        subprocess.run(["cmake", "-S", SOURCE, "-B", build_dir, "-G", "Ninja",
                        "-DCMAKE_BUILD_TYPE=Release", *launcher], check=True, stdout=subprocess.DEVNULL)
    with open(cache) as f:
        if "CMAKE_BUILD_TYPE:STRING=Release\n" not in f.read():
            sys.exit(f"{build_dir} is not a Release build")
    subprocess.run(["nice", "cmake", "--build", build_dir, "-j2", "--target", "basic_run"], check=True,
                   stdout=subprocess.DEVNULL)
    return os.path.join(build_dir, "bench", "basic_run")


def cpu_time_of_run(cmd, env):
    """Processor time (s) of one run with its output sent nowhere."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    proc = subprocess.Popen(cmd, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    status = proc.wait(timeout=TIMEOUT_S)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if status != 0:
        sys.exit(f"{' '.join(cmd)} ended with status {status}")
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def captured_output(name, path, runner, env, work):
    """(what the run printed, its wall time in s)."""
    start = time.perf_counter()
    text = _captured_output(name, path, runner, env, work)
    return text, time.perf_counter() - start


def _captured_output(name, path, runner, env, work):
    if name == "brandy":
        spool = os.path.join(work, "spool.txt")
        copy = os.path.join(work, "spooled.bas")
        if os.path.exists(spool):
            os.remove(spool)
        with open(path) as src, open(copy, "w") as dst:
            dst.write(f'1 OSCLI "SPOOL {spool}"\n' + src.read())
        subprocess.run(command(name, copy, runner), env=env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=TIMEOUT_S, check=True)
        with open(spool, encoding="latin-1") as f:
            return f.read()
    done = subprocess.run(command(name, path, runner), env=env, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=TIMEOUT_S, check=True)
    return done.stdout.decode("latin-1")


def normalised(text, banner=()):
    """The printed lines as compared, without the lines of `banner` that open them."""
    lines = [line.strip() for line in text.replace("\r", "\n").split("\n")]
    result = []
    for line in lines:
        if not line or line in PROMPTS:
            continue
        try:
            result.append(float(line))
        except ValueError:
            result.append(line)
    banner = list(banner)
    return result[len(banner):] if result[:len(banner)] == banner else result


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(SOURCE, "build-release"))
    parser.add_argument("--reps", type=int, default=5)
    parser.add_argument("--interpreters", default=",".join(DIALECTS))
    args = parser.parse_args()
    names = args.interpreters.split(",")
    runner = build_runner(os.path.abspath(args.build)) if "basic" in names else None

    with tempfile.TemporaryDirectory() as work:
        envs, files = {}, {}
        for name in names:
            suffix, empty, extra = DIALECTS[name]
            envs[name] = {**os.environ, **extra}
            empty_path = os.path.join(work, "empty" + suffix)
            with open(empty_path, "w") as f:
                f.write(empty)
            files[name] = {"empty": empty_path}
            for program in PROGRAMS:
                files[name][program] = os.path.join(PROGRAMS_DIR, program + suffix)

        # Results first: a program that fails or disagrees is not worth timing.
        agree = True
        repeats = {name: {} for name in names}  # runs in a row per round
        banners = {}
        for name in names:
            banner, seconds = captured_output(name, files[name]["empty"], runner, envs[name], work)
            repeats[name]["empty"] = max(1, min(10, int(0.25 / seconds)))
            banners[name] = normalised(banner) if name == "bwbasic" else []
        for program in PROGRAMS:
            outputs = {}
            for name in names:
                text, seconds = captured_output(name, files[name][program], runner, envs[name], work)
                repeats[name][program] = max(1, min(10, int(0.25 / seconds)))
                outputs[name] = normalised(text, banners[name])
            first = names[0]
            for name in names[1:]:
                if outputs[name] != outputs[first]:
                    agree = False
                    print(f"{program}: {first} printed {outputs[first]}, {name} printed {outputs[name]}",
                          file=sys.stderr)
        if not agree:
            print("results_agree: 0")
            return 1

        best = {name: {key: float("inf") for key in ("empty", *PROGRAMS)} for name in names}
        for rep in range(args.reps):
            for key in ("empty", *PROGRAMS):
                order = names[rep % len(names):] + names[:rep % len(names)]
                for name in order:
                    for _ in range(repeats[name][key]):
                        t = cpu_time_of_run(command(name, files[name][key], runner), envs[name])
                        best[name][key] = min(best[name][key], t)

    net = {name: {p: max(best[name][p] - best[name]["empty"], 1e-4) for p in PROGRAMS} for name in names}
    for name in names:
        print(f"startup_{name}_cpu_s: {best[name]['empty']:.4f}")
        for program in PROGRAMS:
            print(f"{program}_{name}_cpu_s: {net[name][program]:.4f}")
    if "basic" in names:
        for name in names:
            if name == "basic":
                continue
            for program in PROGRAMS:
                print(f"{program}_basic_vs_{name}_ratio: {net['basic'][program] / net[name][program]:.3f}")
            whole = sum(best["basic"][p] for p in PROGRAMS) / sum(best[name][p] for p in PROGRAMS)
            print(f"basic_vs_{name}_ratio_whole_process: {whole:.3f}")
        for name in names:
            if name != "basic":
                ratio = sum(net["basic"].values()) / sum(net[name].values())
                print(f"basic_vs_{name}_ratio: {ratio:.3f}")
    print("results_agree: 1")
    return 0


if __name__ == "__main__":
    sys.exit(main())
