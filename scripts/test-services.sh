# Services the tests use, started in a private folder and stopped at exit:
# a D-Bus session and a speech-dispatcher whose audio goes to ALSA's null
# device (without a sound card its default output never reports that speech began).
# Sourced by test.sh.

start_test_services() {
  local dir="$1"
  rm -rf "$dir" && mkdir -p "$dir"
  SERVICE_PIDS=()

  if command -v dbus-daemon >/dev/null; then
    eval "$(dbus-launch --sh-syntax)"
    SERVICE_PIDS+=("$DBUS_SESSION_BUS_PID")
  fi

  if command -v speech-dispatcher >/dev/null && [ -d /etc/speech-dispatcher ]; then
    cp -r /etc/speech-dispatcher "$dir/conf"
    printf '\nAudioOutputMethod "alsa"\nAudioALSADevice "null"\n' >>"$dir/conf/speechd.conf"
    speech-dispatcher -s -t 0 -C "$dir/conf" -S "$dir/sock" -L "$dir/log" -P "$dir/speechd.pid" >"$dir/speechd.out" 2>&1 &
    SERVICE_PIDS+=($!)
    for _ in $(seq 50); do [ -S "$dir/sock" ] && break; sleep 0.1; done
    if [ -S "$dir/sock" ]; then export SPEECHD_ADDRESS="unix_socket:$dir/sock"; fi
  fi
}

stop_test_services() {
  for pid in "${SERVICE_PIDS[@]:-}"; do
    [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null || true
  done
}
