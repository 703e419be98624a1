# Sourced by the scripts that drive the real program: a temporary folder, a private Xvfb
# display and D-Bus session in which Qt talks to the accessibility bus, OpenAL's null output,
# and the steps a user takes in the main window.

# Skips the test (exit code 77) when the display tools are not there.
need_display_tools() {
  command -v Xvfb >/dev/null && command -v xdotool >/dev/null || exit 77
  /usr/bin/python3 -c "import pyatspi" 2>/dev/null || exit 77
}

# WORK: a temporary folder, removed with the display at the end (KEEP_WORK=1 keeps it).
make_work_folder() {
  WORK="$(mktemp -d)"
  trap 'stop_display; [ -n "${KEEP_WORK:-}" ] && echo "kept $WORK" || rm -rf "$WORK"' EXIT
}

# A copy that is not installed, in the work folder: the executable $1 in $WORK/bin and the
# data files of the folder $2 in $WORK/run, the folder it is started from.
copy_program() {
  mkdir -p "$WORK/bin" "$WORK/run"
  cp "$1" "$WORK/bin/interpret"
  cp "$2"/sounds.dat "$2"/czech.ebt "$2"/*.eky "$WORK/run/"
  # The window icon, which the build keeps beside the data files.
  cp "$2"/../packaging/cz.kvatra.basic.svg "$WORK/run/"
}

# The window $1 carries the program's icon (_NET_WM_ICON), as the window list reads it.
check_window_icon() {
  /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/window_icon.py" "$1" || fail "the main window has no icon"
}

start_display() {
  source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
  start_xvfb "$WORK/xvfb.log"
  unset QT_QPA_PLATFORM
  export ALSOFT_DRIVERS=null
  # The screen is read back through the accessibility bus, as a screen reader reads it.
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
  if command -v dbus-launch >/dev/null; then eval "$(dbus-launch --sh-syntax)"; fi
}

stop_display() {
  [ -n "${APP_PID:-}" ] && kill -9 "$APP_PID" 2>/dev/null || true
  [ -n "${XVFB_PID:-}" ] && { kill "$XVFB_PID"; wait "$XVFB_PID"; } 2>/dev/null || true
  [ -n "${DBUS_SESSION_BUS_PID:-}" ] && kill -9 "$DBUS_SESSION_BUS_PID" 2>/dev/null || true
}

fail() { { echo "$(basename "$0"): $*"; echo "--- program output:"; cat "$WORK/app.log" || true; } >&2; exit 1; }

# The main window's id, once it shows.
main_window() {
  timeout 20 xdotool search --sync --onlyvisible --name "^interpret - " | head -1 || fail "no main window"
}

# The id of the first visible window whose name matches the pattern $1, once one shows;
# empty when none has after $2 (default 40) looks a quarter of a second apart.
wait_window() {
  local id=""
  for _ in $(seq "${2:-40}"); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
    [ -n "$id" ] && break
    sleep 0.25
  done
  echo "$id"
}

# Program > Exit in the main window `$1`, then waits for the program (APP_PID) to end.
exit_program() {
  xdotool windowfocus --sync "$1"
  xdotool key alt+p
  sleep 0.5
  xdotool key e
  for _ in $(seq 100); do kill -0 "$APP_PID" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$APP_PID" 2>/dev/null && fail "the program did not end after Exit"
  APP_PID=""
}
