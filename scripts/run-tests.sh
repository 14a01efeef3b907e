#!/usr/bin/env bash
# Runs the whole suite twice: in the normal build (build/ must exist), then in
# build-asan/, built here with AddressSanitizer and UndefinedBehaviorSanitizer.
# The last line printed is CTest's summary of the sanitizer run. Exits non-zero
# when either run fails.
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600
normal=$?

# Same generator as build/, so one tool drives both trees.
generator=$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' build/CMakeCache.txt 2>/dev/null)
generator=${generator:-Ninja}

suppressions=$PWD/scripts/sanitizer-suppressions
export ASAN_OPTIONS="detect_leaks=1"
export LSAN_OPTIONS="suppressions=$suppressions/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$suppressions/ubsan.supp"

sanitized=1
started=$(date +%s)
if cmake -S . -B build-asan -G "$generator" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_SANITIZE=ON >/dev/null &&
   cmake --build build-asan -j "$jobs"; then
  ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 1200 2>&1 | tee build-asan/ctest.log
  sanitized=${PIPESTATUS[0]}
  echo "Sanitizer build and run took $(($(date +%s) - started)) s"
  grep -E 'tests passed|No tests were found' build-asan/ctest.log | tail -n 1 | grep . ||
    { echo "Sanitizer run: no summary line"; sanitized=1; }
else
  echo "Sanitizer build failed"
fi

[ "$normal" -eq 0 ] && [ "$sanitized" -eq 0 ]
