#!/usr/bin/env bash
# Starts the real program under Xvfb with real key events and speech on (the in-process
# espeak-ng voice on OpenAL's null output, paced like a sound card): Start, the space bar at
# the title, two stages answered right by typing each couple at 150 ms a key while the echoes
# are spoken, the next question answered wrongly, then Exit while the game runs. Checks the
# settings file and "ram.dat" it leaves behind, and that the window carries the program's icon.
# Exit code 77 skips (no Xvfb or xdotool).
set -euo pipefail
EXE="$1"
DATA="$2"
HERE="$(cd "$(dirname "$0")" && pwd)"
source "$HERE/display.sh"
need_display_tools
make_work_folder
copy_program "$EXE" "$DATA"
start_display

(cd "$WORK/run" && exec "$WORK/bin/interpret") >"$WORK/app.log" 2>&1 &
APP_PID=$!

MAIN=$(main_window)
check_window_icon "$MAIN"
# Real input (XTEST) to the focused window, as a user's keyboard gives it.
xdotool windowfocus --sync "$MAIN"
xdotool key ctrl+s
# The space bar at the title starts a game; two stages are typed at 150 ms a key.
/usr/bin/python3 "$HERE/play_stages.py" 2 150 >"$WORK/play.log" 2>&1 || fail "$(cat "$WORK/play.log")"
cat "$WORK/play.log"
# The third stage's first couple answered wrongly.
DIALOG=$(wait_window "^Vlo" 240)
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
exit_program "$MAIN"

[ -f "$WORK/run/ram.dat" ] || fail "no ram.dat"
[ "$(stat -c %s "$WORK/run/ram.dat")" = 65536 ] || fail "ram.dat is not 65536 bytes"
INI="$WORK/bin/interpret.ini"
[ -f "$INI" ] || fail "no settings file"
grep -qi '^voiceallowed=1' "$INI" || fail "voiceallowed not stored: $(cat "$INI")"
grep -qi '^person=.' "$INI" || fail "the voice was not stored at Start: $(cat "$INI")"
echo "smoke: ok"
