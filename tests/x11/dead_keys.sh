#!/usr/bin/env bash
# Runs the real dead-key tests (dead_keys_x11) on a private Xvfb display with the Slovak
# keyboard layout and Qt's compose input method, the X11 default. Exit code 77 skips (no
# Xvfb, xdotool or setxkbmap).
set -euo pipefail
TEST="$1"
command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v setxkbmap >/dev/null || exit 77

LOG="$(mktemp)"
cleanup() {
  [ -n "${XVFB_PID:-}" ] && { kill "$XVFB_PID"; wait "$XVFB_PID"; } 2>/dev/null || true
  rm -f "$LOG"
}
trap cleanup EXIT
for _ in $(seq 20); do
  DISPLAY_NUM=$((500 + RANDOM % 400))
  [ -e "/tmp/.X11-unix/X$DISPLAY_NUM" ] || break
done
Xvfb ":$DISPLAY_NUM" -screen 0 1024x768x24 -nolisten tcp >"$LOG" 2>&1 &
XVFB_PID=$!
export DISPLAY=":$DISPLAY_NUM"
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$DISPLAY_NUM" ] && break; sleep 0.05; done
setxkbmap sk || { cat "$LOG"; exit 1; }

export QT_QPA_PLATFORM=xcb QT_IM_MODULE=compose LC_ALL=C.UTF-8 ALSOFT_DRIVERS=null
if command -v dbus-run-session >/dev/null; then
  dbus-run-session -- "$TEST"
else
  "$TEST"
fi
