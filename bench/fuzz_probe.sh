#!/usr/bin/env bash
# Fuzzes the media probe with libFuzzer for SECONDS (default 60), seeded with
# the test clips and the saved regression files. Builds build-fuzz/ with clang.
# Crashing inputs land in build-fuzz/findings/; the corpus grows in
# build-fuzz/corpus/ from run to run.
#   bench/fuzz_probe.sh [SECONDS] [extra libFuzzer options...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
build=build-fuzz

# libFuzzer comes with clang and its runtime (see bench/README.md).
command -v clang++ >/dev/null || { echo "fuzz_probe.sh needs clang++ and libFuzzer" >&2; exit 2; }

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCORVANE_FUZZ=ON -DCORVANE_BUILD_GUI=OFF >/dev/null
cmake --build "$build" --target probe_fuzzer -j "$(nproc)"

tests/fixtures/make_fixtures.sh "$build/fixtures"
mkdir -p "$build/corpus" "$build/findings" "$build/seeds"
find "$build/fixtures" -maxdepth 1 -type f ! -name '.*' -exec cp -f {} "$build/seeds/" \;
cp -f tests/fixtures/regressions/* "$build/seeds/" 2>/dev/null || true

# One worker per core; each probe that takes over 10 s counts as a hang.
workers=$(nproc)
"$build/bin/probe_fuzzer" "$build/corpus" "$build/seeds" \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -max_len=131072 \
  -fork="$workers" -ignore_crashes=1 -artifact_prefix="$build/findings/" "$@"

found=$(find "$build/findings" -type f | wc -l)
echo "Findings: $found file(s) in $build/findings"
[ "$found" -eq 0 ]
