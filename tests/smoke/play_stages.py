#!/usr/bin/python3
"""Plays stages of the dance game in the running program as a user does, with speech on.

Reads the couples from the main window's screen through the accessibility bus while they
are shown (the screen is cleared before the questions), then types each couple into the
input dialog with real key events (XTEST) at a human pace, one key every DELAY ms, while
the program still speaks the echo of the previous key. A stage counts as passed when the
program answers "správňe!" and shows the next stage's couples.

Usage: play_stages.py STAGES [DELAY_MS]. It waits for the game's title, starts a game with
the space bar in the main window, then plays. Needs
DISPLAY, a D-Bus session with the accessibility bus, and the program started with
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1. Exits 0 when every stage passed.
"""
import re
import subprocess
import sys
import time

import pyatspi

HEADER = "na zábave tancovali:"
COUPLE = re.compile(r"^[a-záäčďéíĺľňóôŕšťúýž]+ so? [a-záäčďéíĺľňóôŕšťúýž]+$")


def fail(message):
    print(f"play_stages: {message}", flush=True)
    sys.exit(1)


def xdotool(*args, check=True):
    return subprocess.run(["xdotool", *args], check=check, capture_output=True, text=True).stdout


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


def screen_memo(deadline):
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        app = find(desktop, lambda n: n.getRole() == pyatspi.ROLE_APPLICATION and n.name == "interpret", 0)
        if app is not None:
            frame = find(app, lambda n: n.getRole() == pyatspi.ROLE_FRAME and n.name.startswith("interpret - "))
            memo = find(frame, lambda n: n.name == "Screen" and n.getRole() != pyatspi.ROLE_FRAME)
            if memo is not None:
                return memo
        time.sleep(0.2)
    fail("the screen memo never appeared on the accessibility bus")


def screen_lines(memo):
    try:
        text = memo.queryText()
        # Without the leading marks that stand for pauses.
        return [line.strip().lstrip(".,;?") for line in text.getText(0, -1).splitlines()]
    except Exception:
        return []


def dialog_window():
    out = xdotool("search", "--onlyvisible", "--name", "^Vlo", check=False).split()
    return out[0] if out else None


def couples_of_stage(memo, stage, deadline):
    """The couples shown for this stage, collected while they appear one by one."""
    seen = []
    while time.time() < deadline:
        lines = screen_lines(memo)
        if HEADER in lines:
            start = len(lines) - 1 - lines[::-1].index(HEADER)
            shown = [l for l in lines[start + 1:] if COUPLE.match(l)]
            if len(shown) > len(seen):
                seen = shown
        if len(seen) == stage and dialog_window():
            return seen
        time.sleep(0.1)
    fail(f"stage {stage}: saw couples {seen} but no question")


def answer(couple, delay_ms, deadline):
    while time.time() < deadline:
        window = dialog_window()
        if window:
            break
        time.sleep(0.1)
    else:
        fail(f"no input dialog for {couple!r}")
    time.sleep(0.3)
    xdotool("windowfocus", "--sync", window)
    xdotool("type", "--delay", str(delay_ms), couple)
    # Enter once the last echo had time to start, as a user confirms.
    time.sleep(delay_ms / 1000)
    xdotool("key", "Return")
    while time.time() < deadline and dialog_window() == window:
        time.sleep(0.1)


def start_game(memo, deadline):
    while time.time() < deadline:
        if "hra taňec." in screen_lines(memo):
            break
        time.sleep(0.1)
    else:
        fail("the title never appeared")
    main = xdotool("search", "--onlyvisible", "--name", "^interpret - ").split()[0]
    xdotool("windowfocus", "--sync", main)
    xdotool("key", "space")


def main():
    stages = int(sys.argv[1])
    delay_ms = int(sys.argv[2]) if len(sys.argv) > 2 else 150
    memo = screen_memo(time.time() + 30)
    start_game(memo, time.time() + 60)
    for stage in range(1, stages + 1):
        deadline = time.time() + 60 + 10 * stage
        couples = couples_of_stage(memo, stage, deadline)
        print(f"stage {stage}: {', '.join(couples)}", flush=True)
        for couple in couples:
            answer(couple, delay_ms, deadline)
        # Accepted: the program says so and goes on to the next stage.
        while time.time() < deadline:
            lines = screen_lines(memo)
            if any(line.startswith("chyba!") for line in lines):
                fail(f"stage {stage}: an answer was taken as wrong: {lines}")
            if "správňe!" in lines:
                break
            time.sleep(0.1)
        else:
            fail(f"stage {stage}: no 'správňe!' after the answers")
        print(f"stage {stage}: accepted", flush=True)
    print("play_stages: ok", flush=True)


if __name__ == "__main__":
    main()
