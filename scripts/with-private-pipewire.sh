#!/usr/bin/env bash
# Runs a command against a private, headless PipeWire server (pipewire, wireplumber and
# pipewire-pulse in a D-Bus session of their own, with a private XDG_RUNTIME_DIR), whose
# default sink is wireplumber's auto_null. The command sees no OpenAL back end named
# (ALSOFT_DRIVERS unset), as on a user's desktop. Exit code 77 when PipeWire is not installed.
#   scripts/with-private-pipewire.sh COMMAND [ARGS...]
set -euo pipefail
for tool in pipewire wireplumber pipewire-pulse pactl dbus-run-session; do
  command -v "$tool" >/dev/null || { echo "no $tool: skipped" >&2; exit 77; }
done
if [ "${KV_PRIVATE_PIPEWIRE_SESSION:-}" != 1 ]; then
  KV_PRIVATE_PIPEWIRE_SESSION=1 exec dbus-run-session -- "$0" "$@"
fi

WORK=$(mktemp -d /tmp/kv_pipewire.XXXXXX)
export XDG_RUNTIME_DIR="$WORK/xdg" HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config"
export XDG_STATE_HOME="$WORK/home/.local/state"
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
unset ALSOFT_DRIVERS PULSE_SERVER PIPEWIRE_REMOTE
PIDS=()
cleanup() {
  for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do kill "${PIDS[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
for server in pipewire wireplumber pipewire-pulse; do
  "$server" >"$WORK/$server.log" 2>&1 &
  PIDS+=($!)
  sleep 0.3
done
for _ in $(seq 100); do
  pactl list short sinks 2>/dev/null | grep -q auto_null && break
  sleep 0.2
done
pactl list short sinks 2>/dev/null | grep -q auto_null || { echo "the private server has no auto_null sink" >&2; exit 1; }
pactl set-default-sink auto_null
status=0
"$@" || status=$?
exit $status
