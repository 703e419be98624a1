#!/usr/bin/env bash
# Builds everything and runs every test, with warnings as errors. With KV_SANITIZE=1 it
# builds and tests the AddressSanitizer + UndefinedBehaviorSanitizer variant in build-asan
# instead; with KV_TSAN=1 the ThreadSanitizer variant of the tests whose code crosses threads
# (speech and sound) in build-tsan.
# Tests run with no display and no sound card: Qt's offscreen platform, OpenAL's null
# output, a D-Bus session and a private speech service whose audio goes to ALSA's null
# device; the smoke test of the real program starts its own Xvfb display.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh

BUILD=build
ARGS=(-DCMAKE_BUILD_TYPE=Debug -DKV_WERROR=ON)
if [ "${KV_SANITIZE:-0}" = 1 ]; then
  BUILD=build-asan
  ARGS=(-DCMAKE_BUILD_TYPE=Debug -DKV_WERROR=ON -DKV_SANITIZE=ON -DKV_BENCH=OFF)
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
elif [ "${KV_TSAN:-0}" = 1 ]; then
  BUILD=build-tsan
  ARGS=(-DCMAKE_BUILD_TYPE=Debug -DKV_WERROR=ON -DKV_TSAN=ON -DKV_BENCH=OFF)
  export TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/tests/sanitizers/tsan.supp"
fi
cmake -S . -B "$BUILD" -G Ninja "${ARGS[@]}" >/dev/null
cmake --build "$BUILD" -j2

export QT_QPA_PLATFORM=offscreen ALSOFT_DRIVERS=null
source scripts/test-services.sh
start_test_services "$PWD/$BUILD/services"
trap stop_test_services EXIT

EXCLUDE=()
# A service that never answers leaves its link thread stuck inside libspeechd when the test
# process ends, and the thread sanitizer's own run-time then fails inside its allocator.
[ "${KV_TSAN:-0}" = 1 ] && EXCLUDE=(-E 'SpeechdVoiceTest\.ServiceThatNever')
# Under the thread sanitizer everything runs several times slower; a second test process
# beside a sound test can hold it off the processor longer than a click lasts, so those tests
# run one at a time (69 of them, well under a minute).
JOBS=2
[ "${KV_TSAN:-0}" = 1 ] && JOBS=1
ctest --test-dir "$BUILD" --output-on-failure -j"$JOBS" --timeout 300 "${EXCLUDE[@]}"
