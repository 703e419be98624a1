#!/usr/bin/python3
"""Conformance run: the classic BASIC programs of a folder (default ../shared/classic-basic
beside the project), each run unmodified in the interpreter's terminal mode.

    bench/classic_programs.py BUILD_DIR [FOLDER] [--out DIR]

How it measures: every FOLDER/programs/NAME.bas runs as `BUILD_DIR/interpret --console
--quiet --max-steps 5000000 NAME.bas` with its answers on standard input: FOLDER/scripts/NAME.txt
when the folder has them (the programs that use no RND), else bench/classic-answers/NAME.txt
of the project, else no input at all. A program loads when the interpreter does not refuse
it (a refusal is a "Syntax error" message and exit status 1 before anything is printed);
it runs when it ends (status 0), uses up its answers while it waits for INPUT (status 3), or
is still running, with no error, after 5 million statements (status 4; the endless ones
such as poetry.bas). Each run has 60 s of processor time. Standard output of each program
goes to --out DIR/NAME.out when it is given.

It prints `classic_programs: N`, `classic_load_ok: N` and `classic_run_ok: N`, then for each
program that fails its name and the first error. The exit status is 1 when any program
fails.
"""
import argparse
import os
import resource
import subprocess
import sys

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ANSWERS = os.path.join(SOURCE, "bench", "classic-answers")
MAX_STEPS = 5_000_000
CPU_LIMIT_S = 60


def limit_cpu():
    resource.setrlimit(resource.RLIMIT_CPU, (CPU_LIMIT_S, CPU_LIMIT_S))


def answers_for(folder, name):
    for path in (os.path.join(folder, "scripts", name + ".txt"), os.path.join(ANSWERS, name + ".txt")):
        if os.path.exists(path):
            with open(path, "rb") as f:
                return f.read()
    return b""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("folder", nargs="?", default=os.path.join(os.path.dirname(SOURCE), "shared", "classic-basic"))
    parser.add_argument("--out")
    args = parser.parse_args()
    interpret = os.path.join(os.path.abspath(args.build), "interpret")
    programs_dir = os.path.join(args.folder, "programs")
    names = sorted(f[:-4] for f in os.listdir(programs_dir) if f.endswith(".bas"))
    if args.out:
        os.makedirs(args.out, exist_ok=True)
    loaded = ran = 0
    failures = []
    for name in names:
        path = os.path.join(programs_dir, name + ".bas")
        try:
            result = subprocess.run([interpret, "--console", "--quiet", "--max-steps", str(MAX_STEPS), path],
                                    input=answers_for(args.folder, name), capture_output=True,
                                    preexec_fn=limit_cpu, timeout=10 * CPU_LIMIT_S)
            status, out, err = result.returncode, result.stdout, result.stderr.decode("utf-8", "replace")
        except subprocess.TimeoutExpired as timeout:
            status, out, err = None, timeout.stdout or b"", "no end within %d s" % (10 * CPU_LIMIT_S)
        if args.out:
            with open(os.path.join(args.out, name + ".out"), "wb") as f:
                f.write(out)
        first_error = err.strip().splitlines()[0] if err.strip() else "exit status %s" % status
        refused = status == 1 and not out and "Syntax error" in err
        if not refused:
            loaded += 1
        if status in (0, 3, 4):
            ran += 1
        else:
            failures.append((name, first_error))
    print("classic_programs: %d" % len(names))
    print("classic_load_ok: %d" % loaded)
    print("classic_run_ok: %d" % ran)
    for name, error in failures:
        print("%s: %s" % (name, error))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
