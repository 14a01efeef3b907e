#!/usr/bin/env bash
# Times batches of clips (1280x720 30 fps H.264/AAC 48 kHz) converted to
# 640x360, 1000 kbps, 30 fps, AAC 128 kbps 44.1 kHz stereo: corvane-cli in one
# call with its default options, against the best a shell does with the ffmpeg
# program, one single-threaded ffmpeg per file and one per processor
# (`ls *.mp4 | xargs -P $(nproc)`). Three batches: 8 clips of 60 s, 40 of 3 s,
# 200 of 1 s. Runs alternate; prints the median wall times, the ratios, the
# processor-seconds (user + system, steadier than the wall time under load)
# and the peak memories, with the load.
#
# usage: bench/batch_ffmpeg.sh [RUNS] [BATCH...]   (default 5 runs; batches
#        as COUNTxSECONDS, default 8x60 40x3 200x1; CORVANE_CLI overrides the binary)
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-5}
shift || true
batches=("$@")
[ ${#batches[@]} -gt 0 ] || batches=(8x60 40x3 200x1)
cli=${CORVANE_CLI:-build/bin/corvane-cli}
[ -x "$cli" ] || { echo "no $cli: build first (cmake --build build)" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/corvane-batch.XXXXXX")
trap 'rm -rf "$work"' EXIT
. bench/timing.sh

# One single-threaded ffmpeg conversion: the same settings as corvane's (see compare_ffmpeg.sh).
cat >"$work/one_ffmpeg.sh" <<'SCRIPT'
#!/bin/sh
in=$1; out=$2/$(basename "$1")
exec ffmpeg -nostdin -v error -y -threads 1 -i "$in" -map 0:v:0 -map 0:a:0 \
  -vf scale=640:360:flags=fast_bilinear -r 30 \
  -c:v libx264 -preset veryfast -b:v 1000k -bf 0 -threads 1 \
  -c:a aac -b:a 128k -ar 44100 -ac 2 "$out"
SCRIPT
chmod +x "$work/one_ffmpeg.sh"

# Processor-seconds of the command and every process under it, appended to $work/LIST.cpu.
cpu_timed() {
  local list=$1; shift
  timed "$list" /usr/bin/time -f '%U %S' -a -o "$work/$list.cpu" "$@"
}

corvane_batch() {
  rm -rf "$work/corvane" && mkdir -p "$work/corvane"
  cpu_timed "$1" "$cli" --size 640x360 --video-bitrate 1000 --fps 30 --sample-rate 44100 --audio-bitrate 128 \
    -o "$work/corvane" "$work"/in/*.mp4
}
ffmpeg_xargs() {
  rm -rf "$work/xargs" && mkdir -p "$work/xargs"
  cpu_timed "$1" sh -c 'ls "$2"/in/*.mp4 | xargs -P "$(nproc)" -I{} "$1" {} "$2/xargs"' sh "$work/one_ffmpeg.sh" "$work"
}

count() { ls "$1"/*.mp4 2>/dev/null | wc -l; }

for batch in "${batches[@]}"; do
  clips=${batch%x*}
  seconds=${batch#*x}
  echo
  echo "== $clips clips of $seconds s =="
  rm -rf "$work/in" && mkdir -p "$work/in"
  ffmpeg -nostdin -v error -y \
    -f lavfi -i "testsrc2=size=1280x720:rate=30:duration=$seconds" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=$seconds" -ac 2 \
    -c:v libx264 -preset veryfast -b:v 4000k -pix_fmt yuv420p -g 60 \
    -c:a aac -b:a 192k -shortest "$work/in/clip0001.mp4"
  for ((i = 2; i <= clips; i++)); do cp "$work/in/clip0001.mp4" "$work/in/clip$(printf %04d "$i").mp4"; done

  wait_for_quiet
  corvane_batch warmup
  ffmpeg_xargs warmup
  : >"$work/corvane.times"; : >"$work/xargs.times"; : >"$work/corvane.times.cpu"; : >"$work/xargs.times.cpu"
  for ((i = 1; i <= runs; i++)); do
    # Alternate which goes first.
    if ((i % 2)); then corvane_batch corvane.times; ffmpeg_xargs xargs.times
    else ffmpeg_xargs xargs.times; corvane_batch corvane.times; fi
    echo "run $i: corvane $(tail -1 "$work/corvane.times" | cut -d' ' -f1) s, xargs -P $(nproc) $(tail -1 "$work/xargs.times" | cut -d' ' -f1) s"
  done
  echo "files written:          corvane $(count "$work/corvane"), xargs $(count "$work/xargs")"
  c=$(wall_of corvane.times); x=$(wall_of xargs.times)
  echo "median wall time:       corvane ${c} s, xargs -P $(nproc) ${x} s ($runs runs each, $(nproc) processors, load before: $load, after: $(cut -d' ' -f1-3 /proc/loadavg))"
  ratio_line corvane xargs corvane.times xargs.times
  cc=$(awk '{ print $1 + $2 }' "$work/corvane.times.cpu" | median); xc=$(awk '{ print $1 + $2 }' "$work/xargs.times.cpu" | median)
  awk -v c="$cc" -v x="$xc" 'BEGIN { printf "processor-seconds:      corvane %.1f, xargs %.1f (medians; ratio %.3f)\n", c, x, c / x }'
  printf "peak memory (median):   corvane %.1f MiB, ffmpeg %.1f MiB (largest single process)\n" \
    "$(rss_of corvane.times)" "$(rss_of xargs.times)"
done
