#!/usr/bin/python3
"""Reads a window's _NET_WM_ICON, as a task switcher or window list does, and checks it holds
at least one whole image with visible pixels. Usage: window_icon.py WINDOW_ID. Prints the
sizes it found; exit status 1 when the window has no icon."""
import sys

from Xlib import X, display

win_id = int(sys.argv[1], 0)
d = display.Display()
window = d.create_resource_object("window", win_id)
atom = d.intern_atom("_NET_WM_ICON")
prop = window.get_full_property(atom, X.AnyPropertyType, sizehint=1 << 20)
if prop is None or len(prop.value) < 3:
    print("no _NET_WM_ICON")
    sys.exit(1)
values = list(prop.value)
sizes, i = [], 0
while i + 2 <= len(values):
    width, height = values[i], values[i + 1]
    pixels = values[i + 2 : i + 2 + width * height]
    if width == 0 or height == 0 or len(pixels) < width * height:
        print("a cut image in _NET_WM_ICON")
        sys.exit(1)
    if not any(p >> 24 for p in pixels):
        print(f"the {width}x{height} image is fully transparent")
        sys.exit(1)
    sizes.append(f"{width}x{height}")
    i += 2 + width * height
print("icon sizes: " + " ".join(sizes))
