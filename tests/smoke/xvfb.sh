# Sourced by the scripts that drive real windows: start_xvfb LOG starts Xvfb on a free
# display, sets DISPLAY and XVFB_PID (the caller stops it by that PID) and waits until the
# display answers. Another Xvfb on the same machine may take a number between our look and
# our start: then ours exits at once, and another number is tried. -noreset: an X server
# resets when its last client leaves, and refuses connections meanwhile; the display check,
# dbus-launch and the tests' own clients come and go one after another.
start_xvfb() {
  local display_num attempt
  for attempt in $(seq 5); do
    for _ in $(seq 20); do
      display_num=$((500 + RANDOM % 400))
      [ -e "/tmp/.X11-unix/X$display_num" ] || [ -e "/tmp/.X$display_num-lock" ] || break
    done
    Xvfb ":$display_num" -screen 0 1024x768x24 -nolisten tcp -noreset >"$1" 2>&1 &
    XVFB_PID=$!
    export DISPLAY=":$display_num"
    for _ in $(seq 100); do
      kill -0 "$XVFB_PID" 2>/dev/null || break
      xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
      sleep 0.05
    done
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
  done
  echo "start_xvfb: no display could be started (attempt $attempt)" >&2
  return 1
}
