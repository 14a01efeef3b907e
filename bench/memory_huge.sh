#!/usr/bin/env bash
# Peak memory of huge pictures converted at their own size: a 3 s 7680x4320
# 30 fps H.264 film and a MOV of five 8192x8192 PNG pictures, each through
# corvane-cli (and BEFORE_CLI, when given, for a before/after) and the ffmpeg
# program (libx264 veryfast). Prints each one's peak resident memory (GNU
# time's "Maximum resident set size") and wall time. Memory only: no test
# checks it.
#
# usage: bench/memory_huge.sh   (CORVANE_CLI overrides the binary; BEFORE_CLI=/path adds another)
set -euo pipefail
cd "$(dirname "$0")/.."

cli=${CORVANE_CLI:-build/bin/corvane-cli}
[ -x "$cli" ] || { echo "no $cli: build first (cmake --build build)" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/corvane-memory.XXXXXX")
trap 'rm -rf "$work"' EXIT
. bench/timing.sh

echo "Making the sources..."
ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=7680x4320:rate=30:duration=3 \
  -c:v libx264 -preset ultrafast -b:v 40M -pix_fmt yuv420p "$work/film8k.mp4"
ffmpeg -nostdin -v error -y \
  -f lavfi -i "color=c=gray:size=8192x8192:rate=5:duration=1,drawbox=x=iw/4:y=ih/4:w=iw/2:h=ih/2:color=0xC83C28:t=fill" \
  -c:v png -pix_fmt rgb24 "$work/png8192.mov"

# One line: NAME, wall seconds and peak MiB of the command.
measure() {
  local name=$1; shift
  rm -rf "$work/out" && mkdir -p "$work/out"
  : >"$work/one.times"
  timed one.times "$@"
  printf "  %-28s %7.1f MiB peak, %6.2f s\n" "$name" "$(rss_of one.times)" "$(wall_of one.times)"
}

for source in film8k.mp4 png8192.mov; do
  echo
  echo "== $source ($(du -h "$work/$source" | cut -f1), load $(cut -d' ' -f1-3 /proc/loadavg)) =="
  if [ -n "${BEFORE_CLI:-}" ]; then measure "corvane-cli (before)" "$BEFORE_CLI" -o "$work/out" "$work/$source"; fi
  measure "corvane-cli" "$cli" -o "$work/out" "$work/$source"
  measure "ffmpeg" ffmpeg -nostdin -v error -y -i "$work/$source" -c:v libx264 -preset veryfast "$work/out/ffmpeg.mp4"
done
