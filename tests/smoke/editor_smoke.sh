#!/usr/bin/env bash
# Writes, fixes, runs, steps and saves a program in the real program's editor under Xvfb,
# with real key events and speech on, as a pupil does: Program > New (Ctrl+N); three lines
# typed at a human pace, the second with a mistake that the line check shows as the caret
# leaves it; the line mended; F5 (the output on the main window's screen); Escape back to
# the editor; F8 through every statement (the editor shows each one before it runs); Ctrl+S
# with a name typed into the question; then the saved file is opened from the program list
# and in the editor again. The windows are read through the accessibility bus, as a screen
# reader reads them. Exit code 77 skips (no Xvfb, xdotool or accessibility bus).
set -euo pipefail
EXE="$1"
DATA="$2"
HERE="$(cd "$(dirname "$0")" && pwd)"
source "$HERE/display.sh"
need_display_tools
make_work_folder
copy_program "$EXE" "$DATA"
mkdir -p "$WORK/run/programs"
start_display

(cd "$WORK/run" && exec "$WORK/bin/interpret") >"$WORK/app.log" 2>&1 &
APP_PID=$!
MAIN=$(main_window)

# Waits until a text of the window whose name starts with $1 holds $2 (a line of it, or an
# accessible name such as the editor's message line).
shows() {
  /usr/bin/python3 "$HERE/window_text.py" "$1" "$2" || fail "the window '$1' never showed '$2'"
}
typed() { xdotool type --delay 120 "$1"; }

xdotool windowfocus --sync "$MAIN"
xdotool key ctrl+n
EDITOR=$(wait_window "^Editor programu")
[ -n "$EDITOR" ] || fail "Program > New opened no editor"
xdotool windowfocus --sync "$EDITOR"
sleep 0.5
typed '10 PRINT "AHOJ"'
xdotool key Return
typed '20 IF 1 = 1 PRINT 2'
xdotool key Return
# The line check: said and shown as the caret leaves the line.
shows "Editor programu" "očekáváno THEN"
xdotool key Up Home shift+End
typed '20 IF 1 = 1 THEN PRINT 2'
xdotool key Down
typed '30 PRINT "KONEC"'
shows "Editor programu" '30 PRINT "KONEC"'

# F5: the program runs in the main window, the file untouched (it has none yet).
xdotool key F5
shows "interpret - " "AHOJ"
shows "interpret - " "KONEC"
shows "interpret - " "hotovo"
sleep 1  # "hotovo" is said before the run is over; until then Escape is the program's key
xdotool windowfocus --sync "$MAIN"
xdotool key Escape
for _ in $(seq 40); do [ "$(xdotool getwindowfocus -f)" = "$EDITOR" ] && break; sleep 0.25; done
[ "$(xdotool getwindowfocus -f)" = "$EDITOR" ] || fail "Escape did not bring the editor back"

# F8: each statement is shown (and spoken) before it runs.
xdotool key F8
shows "Editor programu" 'řádek 10: PRINT "AHOJ"'
xdotool key F8
shows "Editor programu" 'řádek 20: IF 1 = 1 THEN PRINT 2'
xdotool key F8
shows "Editor programu" 'řádek 20: PRINT 2'
xdotool key F8
shows "Editor programu" 'řádek 30: PRINT "KONEC"'
xdotool key F8
shows "interpret - " "hotovo"

# Save: a new program asks for its name; the file is the user's, UTF-8.
xdotool windowfocus --sync "$EDITOR"
xdotool key ctrl+s
QUESTION=$(wait_window "^Název programu")
[ -n "$QUESTION" ] || fail "Save asked no name"
typed 'moje'
xdotool key Return
SAVED="$WORK/bin/programs/moje.bas"
for _ in $(seq 40); do [ -s "$SAVED" ] && break; sleep 0.25; done
[ -s "$SAVED" ] || fail "no $SAVED after Save"
printf '10 PRINT "AHOJ"\n20 IF 1 = 1 THEN PRINT 2\n30 PRINT "KONEC"' | cmp - "$SAVED" ||
  fail "the saved file is not the text typed: $(cat "$SAVED")"

# The saved program is in the list; opened from there, and in the editor again.
xdotool windowfocus --sync "$MAIN"
xdotool key ctrl+o
LIST=$(wait_window "^Otev")
[ -n "$LIST" ] || fail "the program list never opened"
sleep 0.5
xdotool windowfocus --sync "$LIST"
xdotool key Home Down Return
sleep 0.5
case "$(xdotool getwindowname "$MAIN")" in *" - moje") ;; *) fail "the list did not open moje" ;; esac
xdotool windowfocus --sync "$MAIN"
xdotool key ctrl+u
shows "Editor programu - moje" '30 PRINT "KONEC"'

exit_program "$MAIN"
echo "editor smoke: ok"
