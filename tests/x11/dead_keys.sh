#!/usr/bin/env bash
# Runs the real dead-key tests (dead_keys_x11) on a private Xvfb display with the server's
# default keyboard layout and Qt's compose input method, the X11 default. xdotool types each
# dead key by its keysym, on a spare key code where the layout has none, so the keysyms that
# reach the input method are the dead keys themselves. Exit code 77 skips (no Xvfb or xdotool).
set -euo pipefail
TEST="$1"
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || exit 77

LOG="$(mktemp)"
cleanup() {
  [ -n "${XVFB_PID:-}" ] && { kill "$XVFB_PID"; wait "$XVFB_PID"; } 2>/dev/null || true
  rm -f "$LOG"
}
trap cleanup EXIT
source "$(dirname "$0")/../smoke/xvfb.sh"
start_xvfb "$LOG"

export QT_QPA_PLATFORM=xcb QT_IM_MODULE=compose LC_ALL=C.UTF-8 ALSOFT_DRIVERS=null
if command -v dbus-run-session >/dev/null; then
  dbus-run-session -- "$TEST"
else
  "$TEST"
fi
