#!/usr/bin/env bash
# Opens, runs and stops BASIC programs in the real program under Xvfb with real key events
# and speech on, as a user does: Ctrl+O, Down to the program in the list, Enter (the caption
# names it), Ctrl+S (it prints, then waits for ever: in a busy loop, a SOUND, a key poll),
# Ctrl+T (it stops at once and the program prints its "ready" line); while one clicks in a
# loop, the screen is read through the accessibility bus as a screen reader reads it, and
# every read is answered at once; then a program with a
# syntax error, which is refused with a message box, and the caption keeps the program loaded
# before; last, a program named on the command line is loaded at start-up. Exit code 77
# skips (no Xvfb, xdotool or accessibility bus).
set -euo pipefail
EXE="$1"
DATA="$2"
HERE="$(cd "$(dirname "$0")" && pwd)"
source "$HERE/display.sh"
need_display_tools
make_work_folder
copy_program "$EXE" "$DATA"
mkdir -p "$WORK/run/programs"
# The shipped programs of a copy that is not installed: programs/ in the current folder.
# Listed in this order after the built-in game.
printf '10 CLS\n20 PRINT "klavesy bezi"\n30 A$ = INKEY$\n40 GOTO 30\n' >"$WORK/run/programs/klavesy.bas"
printf '10 CLS\n20 PRINT "smycka bezi"\n30 GOTO 30\n' >"$WORK/run/programs/smycka.bas"
printf '10 IF 1 = 1 PRINT "x"\n' >"$WORK/run/programs/vadny.bas"
printf '10 CLS\n20 PRINT "zvuk bezi"\n30 SOUND 100, 60000, 0\n40 GOTO 30\n' >"$WORK/run/programs/zvuk.bas"
printf '10 CLS\n20 PRINT "klik bezi"\n30 CLICK 6\n40 GOTO 30\n' >"$WORK/run/programs/zvuky.bas"
start_display

(cd "$WORK/run" && exec "$WORK/bin/interpret") >"$WORK/app.log" 2>&1 &
APP_PID=$!
MAIN=$(main_window)

# Waits until the main window's screen shows the line $1.
screen_shows() {
  /usr/bin/python3 - "$HERE" "$1" <<'PY' || fail "the screen never showed '$1'"
import sys, time
sys.path.insert(0, sys.argv[1])
import play_stages
deadline = time.time() + 20
memo = play_stages.screen_memo(deadline)
while time.time() < deadline:
    if sys.argv[2] in play_stages.screen_lines(memo):
        sys.exit(0)
    time.sleep(0.2)
sys.exit(1)
PY
}

# Program > Open, the entry $1 steps below the built-in game, Enter.
open_program() {
  xdotool windowfocus --sync "$MAIN"
  xdotool key ctrl+o
  local list
  list=$(wait_window "^Otev")
  [ -n "$list" ] || fail "the program list never opened"
  sleep 0.5
  xdotool windowfocus --sync "$list"
  xdotool key Home  # the list opens on the program loaded last
  for _ in $(seq "$1"); do xdotool key Down; sleep 0.2; done
  xdotool key Return
  sleep 0.5
}

caption() { xdotool getwindowname "$MAIN"; }

# Opens the program $1 steps down the list, named $2, starts it, waits for its line $3,
# stops it.
run_and_stop() {
  open_program "$1"
  case "$(caption)" in *" - $2") ;; *) fail "the caption does not name $2: $(caption)" ;; esac
  xdotool windowfocus --sync "$MAIN"
  xdotool key ctrl+s
  screen_shows "$3"
  sleep 0.5
  xdotool key ctrl+t
  screen_shows "hotovo"
}
run_and_stop 1 klavesy "klavesy bezi"
run_and_stop 4 zvuk "zvuk bezi"
# A CLICK waits as a SOUND waits, with the event loop running: while a program clicks in a
# loop (as the game's prompts do, 0.4 s a click), each read of the screen is answered at once.
open_program 5
case "$(caption)" in *" - zvuky") ;; *) fail "the caption does not name zvuky: $(caption)" ;; esac
xdotool windowfocus --sync "$MAIN"
xdotool key ctrl+s
screen_shows "klik bezi"
/usr/bin/python3 - "$HERE" <<'PY' || fail "reading the screen waited for the clicks"
import sys, time
sys.path.insert(0, sys.argv[1])
import play_stages
text = play_stages.screen_memo(time.time() + 20).queryText()
reads_ms = []
for _ in range(40):
    start = time.monotonic()
    text.getText(0, -1)
    reads_ms.append((time.monotonic() - start) * 1000)
    time.sleep(0.037)  # at every point of the clicks
print("screen reads during CLICK (ms): " + " ".join(f"{ms:.1f}" for ms in reads_ms))
sys.exit(0 if max(reads_ms) < 20 else 1)
PY
xdotool key ctrl+t
screen_shows "hotovo"

run_and_stop 2 smycka "smycka bezi"

# The syntax error: a message box, and the program loaded before stays.
open_program 3
# The box is captioned with the program's name alone.
BOX=$(wait_window "^interpret\$")
[ -n "$BOX" ] || fail "no message box for the program with a syntax error"
xdotool windowfocus --sync "$BOX"
xdotool key Return
sleep 0.5
case "$(caption)" in *" - smycka") ;; *) fail "the refused program changed the caption: $(caption)" ;; esac

exit_program "$MAIN"

# A program named on the command line is loaded at start-up.
(cd "$WORK/run" && exec "$WORK/bin/interpret" programs/klavesy.bas) >>"$WORK/app.log" 2>&1 &
APP_PID=$!
MAIN=$(main_window)
for _ in $(seq 40); do
  case "$(caption)" in *" - klavesy") break ;; esac
  sleep 0.25
done
case "$(caption)" in *" - klavesy") ;; *) fail "the command line's program is not loaded: $(caption)" ;; esac
exit_program "$MAIN"
echo "program smoke: ok"
