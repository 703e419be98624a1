#!/usr/bin/env bash
# Starts the real program under Xvfb with real key events and speech on (the in-process
# espeak-ng voice on OpenAL's null output, paced like a sound card): Start, the space bar at
# the title, two stages answered right by typing each couple at 150 ms a key while the echoes
# are spoken, the next question answered wrongly, then Exit while the game runs. Checks the
# settings file and "ram.dat" it leaves behind. Exit code 77 skips (no Xvfb or xdotool).
set -euo pipefail
EXE="$1"
DATA="$2"
HERE="$(cd "$(dirname "$0")" && pwd)"
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || exit 77
/usr/bin/python3 -c "import pyatspi" 2>/dev/null || exit 77

WORK="$(mktemp -d)"
cleanup() {
  [ -n "${APP_PID:-}" ] && kill -9 "$APP_PID" 2>/dev/null || true
  [ -n "${XVFB_PID:-}" ] && { kill "$XVFB_PID"; wait "$XVFB_PID"; } 2>/dev/null || true
  [ -n "${DBUS_SESSION_BUS_PID:-}" ] && kill -9 "$DBUS_SESSION_BUS_PID" 2>/dev/null || true
  [ -n "${KEEP_WORK:-}" ] && echo "kept $WORK" || rm -rf "$WORK"
}
trap cleanup EXIT
mkdir -p "$WORK/bin" "$WORK/run"
cp "$EXE" "$WORK/bin/interpret"
cp "$DATA"/sounds.dat "$DATA"/czech.ebt "$DATA"/*.eky "$WORK/run/"

source "$HERE/xvfb.sh"
start_xvfb "$WORK/xvfb.log"
unset QT_QPA_PLATFORM
export ALSOFT_DRIVERS=null
# The screen is read back through the accessibility bus, as a screen reader reads it.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
if command -v dbus-launch >/dev/null; then eval "$(dbus-launch --sh-syntax)"; fi

fail() { echo "smoke: $*"; echo "--- program output:"; cat "$WORK/app.log" || true; exit 1; }

(cd "$WORK/run" && exec "$WORK/bin/interpret") >"$WORK/app.log" 2>&1 &
APP_PID=$!

MAIN=$(timeout 20 xdotool search --sync --onlyvisible --name "^interpret - " | head -1) || fail "no main window"
# Real input (XTEST) to the focused window, as a user's keyboard gives it.
xdotool windowfocus --sync "$MAIN"
xdotool key ctrl+s
# The space bar at the title starts a game; two stages are typed at 150 ms a key.
/usr/bin/python3 "$HERE/play_stages.py" 2 150 >"$WORK/play.log" 2>&1 || fail "$(cat "$WORK/play.log")"
cat "$WORK/play.log"
# The third stage's first couple answered wrongly.
DIALOG=""
for _ in $(seq 120); do
  DIALOG=$(xdotool search --onlyvisible --name "^Vlo" 2>/dev/null | head -1 || true)
  [ -n "$DIALOG" ] && break
  sleep 0.5
done
[ -n "$DIALOG" ] || fail "the input dialog never opened"
sleep 0.5
xdotool windowfocus --sync "$DIALOG"
xdotool type "x"
sleep 0.3
xdotool key Return

# Back in the main window the game reads the right answer out; Exit ends it at once.
for _ in $(seq 40); do
  xdotool search --onlyvisible --name "^Vlo" >/dev/null 2>&1 || break
  sleep 0.25
done
sleep 1
xdotool windowfocus --sync "$MAIN"
xdotool key alt+p
sleep 0.5
xdotool key e
for _ in $(seq 100); do kill -0 "$APP_PID" 2>/dev/null || break; sleep 0.1; done
kill -0 "$APP_PID" 2>/dev/null && fail "the program did not end after Exit"
APP_PID=""

[ -f "$WORK/run/ram.dat" ] || fail "no ram.dat"
[ "$(stat -c %s "$WORK/run/ram.dat")" = 65536 ] || fail "ram.dat is not 65536 bytes"
INI="$WORK/bin/interpret.ini"
[ -f "$INI" ] || fail "no settings file"
grep -qi '^voiceallowed=1' "$INI" || fail "voiceallowed not stored: $(cat "$INI")"
grep -qi '^person=.' "$INI" || fail "the voice was not stored at Start: $(cat "$INI")"
echo "smoke: ok"
