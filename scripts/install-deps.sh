#!/usr/bin/env bash
# Installs the Debian packages that the build, the program, its tests and its benchmarks need
# (Debian 12).
set -euo pipefail
PACKAGES=(
  cmake ninja-build g++ make pkg-config ccache
  qt6-base-dev libgl-dev libqt6svg6
  libopenal-dev libpipewire-0.3-dev libsndfile1-dev libicu-dev
  libespeak-ng-dev espeak-ng-data
  speech-dispatcher speech-dispatcher-espeak-ng libspeechd-dev
  libgtest-dev libgmock-dev
  clang libclang-rt-14-dev clang-format
  xvfb xdotool xauth x11-xkb-utils x11-xserver-utils dbus dbus-x11 sox python3-xlib python3-pyatspi at-spi2-core
  dpkg-dev fakeroot file lintian desktop-file-utils appstream
  # braille output: BRLTTY (its virtual display driver in the tests), BrlAPI, liblouis's tables
  liblouis-data liblouis-dev brltty libbrlapi-dev
  # a private sound server: the PipeWire output's test, and the desktop benchmarks
  pipewire pipewire-pulse wireplumber pulseaudio-utils python3-speechd
  # the other BASIC interpreters the interpreter benchmark (bench/basic_compare.py) runs against
  bwbasic yabasic brandy
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then exit 0; fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
