#!/usr/bin/python3
"""Waits until a window of the running program shows a text, read through the accessibility
bus as a screen reader reads it.

Usage: window_text.py WINDOW_PREFIX TEXT [SECONDS]. The window is the first frame of the
application "interpret" whose name starts with WINDOW_PREFIX; it shows TEXT when one of its
texts has a line equal to TEXT (trailing blanks and the screen's leading pause marks aside)
or one of its parts is named TEXT. Exits 0 when it does within SECONDS (default 20).
"""
import sys
import time

import pyatspi


def nodes(node, depth=0):
    if node is None or depth > 14:
        return
    yield node
    try:
        for child in node:
            yield from nodes(child, depth + 1)
    except Exception:
        return


def shown(frame, wanted):
    for node in nodes(frame):
        try:
            if node.name == wanted:
                return True
            text = node.queryText()
        except Exception:
            continue
        lines = text.getText(0, -1).splitlines()
        if any(line.rstrip().lstrip(".,;?") == wanted for line in lines):
            return True
    return False


def main():
    prefix, wanted = sys.argv[1], sys.argv[2]
    deadline = time.time() + (float(sys.argv[3]) if len(sys.argv) > 3 else 20)
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is None or app.name != "interpret":
                continue
            for frame in app:
                if frame is not None and frame.name.startswith(prefix) and shown(frame, wanted):
                    return 0
        time.sleep(0.2)
    return 1


sys.exit(main())
