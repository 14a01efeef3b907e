#!/usr/bin/env bash
# Runs the suite three times: in the normal build (build/ must exist); in
# build-asan/, built here with AddressSanitizer and UndefinedBehaviorSanitizer;
# and, without the window program, in build-tsan/ with ThreadSanitizer (the
# engine, command-line, robustness, presets and platform tests). The last line
# printed is CTest's summary of the ThreadSanitizer run. Exits non-zero when
# any run fails.
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600
normal=$?

# Same generator as build/, so one tool drives every tree.
generator=$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' build/CMakeCache.txt 2>/dev/null)
generator=${generator:-Ninja}

suppressions=$PWD/scripts/sanitizer-suppressions
export ASAN_OPTIONS="detect_leaks=1"
export LSAN_OPTIONS="suppressions=$suppressions/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$suppressions/ubsan.supp"
# A report makes the program end with status 66, failing its test. SIGSEGV is
# left to the program: a test ends a child with it and expects that signal.
export TSAN_OPTIONS="suppressions=$suppressions/tsan.supp:print_suppressions=0:handle_segv=0:second_deadlock_stack=1"

# build_tree TREE CMAKE_OPTIONS...: configures and builds TREE.
build_tree() {
  local tree=$1
  shift
  cmake -S . -B "$tree" -G "$generator" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null &&
    cmake --build "$tree" -j "$jobs"
}

# run_tree NAME TREE STARTED [LAUNCHER...]: runs TREE's tests (through the
# launcher, if any), then says how long the build and the run took since
# STARTED; CTest's summary line comes last. Status 0 when every test passed.
run_tree() {
  local name=$1 tree=$2 started=$3 status
  shift 3
  "$@" ctest --test-dir "$tree" --output-on-failure -j "$jobs" --timeout 1200 2>&1 | tee "$tree/ctest.log"
  status=${PIPESTATUS[0]}
  echo "$name build and run took $(($(date +%s) - started)) s"
  grep -E 'tests passed|No tests were found' "$tree/ctest.log" | tail -n 1 | grep . ||
    { echo "$name run: no summary line"; status=1; }
  return "$status"
}

# ThreadSanitizer maps its shadow memory at fixed addresses; where the kernel
# randomises mappings over more bits than it allows (vm.mmap_rnd_bits), a
# program stops at once with "unexpected memory mapping". The tests then run
# with address randomisation off.
tsan_launcher=()
choose_tsan_launcher() {
  build-tsan/bin/engine_text_tests --gtest_list_tests 2>&1 >/dev/null | grep -q "unexpected memory mapping" || return 0
  if setarch "$(uname -m)" -R true 2>/dev/null; then
    tsan_launcher=(setarch "$(uname -m)" -R)
  else
    echo "ThreadSanitizer cannot map its memory here, and address randomisation cannot be turned off"
  fi
}

sanitized=1
started=$(date +%s)
if build_tree build-asan -DCORVANE_SANITIZE=ON -DCORVANE_TSAN=OFF; then
  run_tree "Address and undefined-behaviour sanitizer" build-asan "$started"
  sanitized=$?
else
  echo "Address and undefined-behaviour sanitizer build failed"
fi

# No window program: its Qt libraries are not built with ThreadSanitizer.
threaded=1
started=$(date +%s)
if build_tree build-tsan -DCORVANE_TSAN=ON -DCORVANE_SANITIZE=OFF -DCORVANE_BUILD_GUI=OFF; then
  choose_tsan_launcher
  run_tree "ThreadSanitizer" build-tsan "$started" "${tsan_launcher[@]}"
  threaded=$?
else
  echo "ThreadSanitizer build failed"
fi

[ "$normal" -eq 0 ] && [ "$sanitized" -eq 0 ] && [ "$threaded" -eq 0 ]
