#!/usr/bin/env bash
# Installs the program into a temporary prefix (as a user installs into a prefix of their
# own), then starts the command that the installed desktop entry names from an unrelated
# folder, with HOME and the XDG folders inside a temporary folder, under Xvfb: Start, the
# game's title, Exit. Checks that the settings file and "ram.dat" went to the XDG folders and
# that nothing was written into the current folder or the prefix. Exit code 77 skips.
set -euo pipefail
BUILD="$1"
HERE="$(cd "$(dirname "$0")" && pwd)"
source "$HERE/display.sh"
need_display_tools
make_work_folder
PREFIX="$WORK/prefix"
cmake --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log" || fail "$(cat "$WORK/install.log")"
# Every file and folder of the prefix with its size and time: nothing may change them.
listing() { (cd "$1" && find . -printf '%p %y %s %T@\n' | sort); }
listing "$PREFIX" >"$WORK/prefix.before"

mkdir -p "$WORK/home" "$WORK/cwd" "$WORK/runtime"
chmod 700 "$WORK/runtime"
export HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK/runtime"
export XDG_CONFIG_HOME="$WORK/xdg/config" XDG_DATA_HOME="$WORK/xdg/data"
export XDG_CACHE_HOME="$WORK/xdg/cache" XDG_STATE_HOME="$WORK/xdg/state"
start_display

ENTRY=$(ls "$PREFIX"/share/applications/*.desktop)
COMMAND=$(sed -n 's/^Exec=//p' "$ENTRY")
[ -n "$COMMAND" ] || fail "no Exec line in $ENTRY"
(cd "$WORK/cwd" && PATH="$PREFIX/bin:$PATH" exec $COMMAND) >"$WORK/app.log" 2>&1 &
APP_PID=$!

MAIN=$(main_window)
check_window_icon "$MAIN"
xdotool windowfocus --sync "$MAIN"
xdotool key ctrl+s
# The title, then the space bar starts a game; Exit while it runs.
/usr/bin/python3 "$HERE/play_stages.py" 0 >"$WORK/play.log" 2>&1 || fail "$(cat "$WORK/play.log")"
sleep 1
exit_program "$MAIN"

INI="$XDG_CONFIG_HOME/kvatra-basic/interpret.ini"
RAM="$XDG_DATA_HOME/kvatra-basic/ram.dat"
[ -f "$INI" ] || fail "no settings file at $INI: $(find "$WORK" -name interpret.ini)"
grep -qi '^voiceallowed=1' "$INI" || fail "voiceallowed not stored: $(cat "$INI")"
[ -f "$RAM" ] || fail "no ram.dat at $RAM: $(find "$WORK" -name ram.dat)"
[ "$(stat -c %s "$RAM")" = 65536 ] || fail "ram.dat is not 65536 bytes"
[ "$(stat -c %a "$XDG_CONFIG_HOME/kvatra-basic")" = 700 ] || fail "the settings folder is not private"
[ -z "$(ls -A "$WORK/cwd")" ] || fail "written into the current folder: $(ls -A "$WORK/cwd")"
listing "$PREFIX" >"$WORK/prefix.after"
diff "$WORK/prefix.before" "$WORK/prefix.after" >"$WORK/prefix.diff" || fail "the prefix changed: $(cat "$WORK/prefix.diff")"
echo "installed smoke: ok"
