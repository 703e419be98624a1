#!/usr/bin/env bash
# Runs BRLTTY in the foreground with its virtual display driver and no screen or speech, for
# the braille tests: the driver waits for the display on the unix socket $1/display.sock (a
# test plays the display over the driver's text protocol) and BrlAPI answers on the local
# TCP port 4101+$2 without authentication. Everything BRLTTY writes stays in the folder $1,
# so it needs no system folder and no root.
#   scripts/virtual-braille-display.sh FOLDER API_NUMBER
# Clients reach it with BRLAPI_HOST=127.0.0.1:API_NUMBER BRLAPI_AUTH=none.
set -euo pipefail
dir="$1"
number="$2"
mkdir -p "$dir"
rm -f "$dir/display.sock" "$dir/brltty.pid"
exec brltty --no-daemon --quiet --standard-error --log-level=error \
  --configuration-file=/dev/null --preferences-file=/dev/null \
  --pid-file="$dir/brltty.pid" --writable-directory="$dir" --updatable-directory="$dir" \
  --braille-driver=vr --braille-device="server:$dir/display.sock" \
  --text-table=en-nabcc --speech-driver=no --screen-driver=no \
  --api-parameters="host=127.0.0.1:$number,auth=none"
