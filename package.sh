#!/usr/bin/env bash
# Installs what is missing, builds the program in run.sh's release folder and makes the
# Debian package build-release/package/kvatra-basic_<version>_<arch>.deb (CPack; the
# dependencies are worked out from the binary by dpkg-shlibdeps).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_BENCH=OFF >/dev/null
cmake --build build-release --target interpret packaging_files
cpack -G DEB --config build-release/CPackConfig.cmake -B build-release/package
ls build-release/package/*.deb
