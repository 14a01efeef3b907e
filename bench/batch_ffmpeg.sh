#!/usr/bin/env bash
# Times a batch of 40 short clips (3 s, 1280x720 30 fps H.264/AAC 48 kHz) to
# 640x360, 1000 kbps, 30 fps, AAC 128 kbps 44.1 kHz stereo: corvane-cli in one
# call with its default options, against a shell loop of the ffmpeg program
# and against four ffmpeg processes at once. Runs alternate between the three;
# prints the median wall times, the ratios and the peak memories.
#
# usage: bench/batch_ffmpeg.sh [RUNS]        (default 5; CORVANE_CLI overrides the binary)
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-5}
clips=40
cli=${CORVANE_CLI:-build/bin/corvane-cli}
[ -x "$cli" ] || { echo "no $cli: build first (cmake --build build)" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/corvane-batch.XXXXXX")
trap 'rm -rf "$work"' EXIT
. bench/timing.sh

echo "Making $clips clips of 3 s, 1280x720 30 fps..."
mkdir -p "$work/in"
ffmpeg -nostdin -v error -y \
  -f lavfi -i testsrc2=size=1280x720:rate=30:duration=3 \
  -f lavfi -i sine=frequency=440:sample_rate=48000:duration=3 -ac 2 \
  -c:v libx264 -preset veryfast -b:v 4000k -pix_fmt yuv420p -g 60 \
  -c:a aac -b:a 192k -shortest "$work/in/clip01.mp4"
for ((i = 2; i <= clips; i++)); do cp "$work/in/clip01.mp4" "$work/in/clip$(printf %02d "$i").mp4"; done

# One ffmpeg conversion: the same settings as corvane's (see compare_ffmpeg.sh).
cat >"$work/one_ffmpeg.sh" <<'SCRIPT'
#!/bin/sh
in=$1; out=$2/$(basename "$1")
exec ffmpeg -nostdin -v error -y -i "$in" -map 0:v:0 -map 0:a:0 \
  -vf scale=640:360:flags=fast_bilinear -r 30 \
  -c:v libx264 -preset veryfast -b:v 1000k -bf 0 \
  -c:a aac -b:a 128k -ar 44100 -ac 2 "$out"
SCRIPT
chmod +x "$work/one_ffmpeg.sh"

corvane_batch() {
  rm -rf "$work/corvane" && mkdir -p "$work/corvane"
  timed "$1" "$cli" --size 640x360 --video-bitrate 1000 --fps 30 --sample-rate 44100 --audio-bitrate 128 \
    -o "$work/corvane" "$work"/in/*.mp4
}
ffmpeg_loop() {
  mkdir -p "$work/loop"
  timed "$1" sh -c 'for f in "$2"/in/*.mp4; do "$1" "$f" "$2/loop" || exit 1; done' sh "$work/one_ffmpeg.sh" "$work"
}
ffmpeg_four() {
  mkdir -p "$work/four"
  timed "$1" sh -c 'ls "$2"/in/*.mp4 | xargs -P 4 -I{} "$1" {} "$2/four"' sh "$work/one_ffmpeg.sh" "$work"
}

load=$(cut -d' ' -f1-3 /proc/loadavg)
echo "Warm-up run of each..."
corvane_batch warmup
ffmpeg_loop warmup
ffmpeg_four warmup
: >"$work/corvane.times"; : >"$work/loop.times"; : >"$work/four.times"
for ((i = 1; i <= runs; i++)); do
  # Rotate which goes first.
  case $((i % 3)) in
    1) corvane_batch corvane.times; ffmpeg_loop loop.times; ffmpeg_four four.times ;;
    2) ffmpeg_loop loop.times; ffmpeg_four four.times; corvane_batch corvane.times ;;
    0) ffmpeg_four four.times; corvane_batch corvane.times; ffmpeg_loop loop.times ;;
  esac
  echo "run $i: corvane $(tail -1 "$work/corvane.times" | cut -d' ' -f1) s, ffmpeg loop $(tail -1 "$work/loop.times" | cut -d' ' -f1) s, four ffmpeg $(tail -1 "$work/four.times" | cut -d' ' -f1) s"
done

count() { ls "$1"/*.mp4 2>/dev/null | wc -l; }
echo "files written:          corvane $(count "$work/corvane"), ffmpeg loop $(count "$work/loop"), four ffmpeg $(count "$work/four")"
c=$(wall_of corvane.times); l=$(wall_of loop.times); f=$(wall_of four.times)
echo
echo "runs each:              $runs (after one warm-up), $(nproc) processors, load before: $load"
echo "median wall time:       corvane ${c} s, ffmpeg loop ${l} s, four ffmpeg at once ${f} s"
awk -v c="$c" -v l="$l" -v f="$f" 'BEGIN {
  printf "ratios (medians):       corvane/loop %.3f, corvane/four-at-once %.3f\n", c / l, c / f }'
awk -v l="$(pair_ratio corvane.times loop.times)" -v f="$(pair_ratio corvane.times four.times)" 'BEGIN {
  printf "run-by-run ratios:      corvane/loop %.3f, corvane/four-at-once %.3f (medians)\n", l, f }'
printf "peak memory (median):   corvane %.1f MiB, ffmpeg %.1f MiB (largest single process)\n" \
  "$(rss_of corvane.times)" "$(rss_of loop.times)"
