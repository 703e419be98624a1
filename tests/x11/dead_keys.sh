#!/usr/bin/env bash
# Runs the real dead-key tests (dead_keys_x11) on a private Xvfb display with Qt's compose
# input method, the X11 default: first on the server's default layout with the dead keys put
# on its unused key codes (xdotool would otherwise bind each one for the moment of its press,
# and a program slower than that reads the key after the binding is undone), then with the
# Slovak and the Czech layout in effect, where the layout's own keys are pressed by key code.
# The display does not reset between the runs, so the layout setxkbmap sets stays. Exit code
# 77 skips (no Xvfb, xdotool, setxkbmap or xmodmap).
set -euo pipefail
TEST="$1"
for tool in Xvfb xdotool setxkbmap xmodmap; do command -v "$tool" >/dev/null || exit 77; done

LOG="$(mktemp)"
cleanup() {
  [ -n "${XVFB_PID:-}" ] && { kill "$XVFB_PID"; wait "$XVFB_PID"; } 2>/dev/null || true
  rm -f "$LOG"
}
trap cleanup EXIT
source "$(dirname "$0")/../smoke/xvfb.sh"
start_xvfb "$LOG"

export QT_QPA_PLATFORM=xcb QT_IM_MODULE=compose LC_ALL=C.UTF-8 ALSOFT_DRIVERS=null
run() {
  if command -v dbus-run-session >/dev/null; then
    dbus-run-session -- "$TEST" "$@"
  else
    "$TEST" "$@"
  fi
}
xmodmap -e "keycode 93 = dead_caron" -e "keycode 97 = dead_acute" -e "keycode 103 = dead_circumflex" \
  -e "keycode 120 = dead_diaeresis"
run
for layout in sk cz; do
  setxkbmap "$layout"
  [ "$(setxkbmap -query | sed -n 's/^layout: *//p')" = "$layout" ] || { echo "the $layout layout did not stay" >&2; exit 1; }
  echo "--- with the $layout layout in effect"
  KV_XKB_LAYOUT="$layout" run --gtest_filter='*TheLayoutsOwnDeadKeys*'
done
