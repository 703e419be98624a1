#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program from its build folder, which
# holds the data files it opens by bare name (sounds.dat, czech.ebt, the key-name files).
# Its own build folder (build-release), so that test.sh's debug build in `build` is never
# reconfigured by it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_BENCH=OFF >/dev/null
cmake --build build-release --target interpret
cd build-release
exec ./interpret
