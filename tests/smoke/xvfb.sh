# Sourced by the scripts that drive real windows: start_xvfb LOG starts Xvfb on a free
# display, sets DISPLAY and XVFB_PID (the caller stops it by that PID) and waits until the
# display's socket is there.
start_xvfb() {
  local display_num
  for _ in $(seq 20); do
    display_num=$((500 + RANDOM % 400))
    [ -e "/tmp/.X11-unix/X$display_num" ] || break
  done
  Xvfb ":$display_num" -screen 0 1024x768x24 -nolisten tcp >"$1" 2>&1 &
  XVFB_PID=$!
  export DISPLAY=":$display_num"
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$display_num" ] && break; sleep 0.05; done
}
