#!/usr/bin/env bash
# Times corvane-cli against the ffmpeg program on the same conversion: a 20 s
# 1920x1080 30 fps H.264/AAC clip to 1280x720, 2000 kbps, 30 fps, AAC 128 kbps
# 44.1 kHz stereo. Runs alternate between the two; prints the median wall
# times, their ratio (corvane/ffmpeg) and both peak memories.
#
# usage: bench/compare_ffmpeg.sh [RUNS]      (default 5; CORVANE_CLI overrides the binary)
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-5}
cli=${CORVANE_CLI:-build/bin/corvane-cli}
[ -x "$cli" ] || { echo "no $cli: build first (cmake --build build)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (apt-get install time)" >&2; exit 2; }
command -v ffmpeg >/dev/null || { echo "needs the ffmpeg program" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/corvane-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
src="$work/source.mp4"

echo "Making the 20 s 1920x1080 30 fps source clip..."
ffmpeg -nostdin -v error -y \
  -f lavfi -i testsrc2=size=1920x1080:rate=30:duration=20 \
  -f lavfi -i sine=frequency=440:sample_rate=48000:duration=20 -ac 2 \
  -c:v libx264 -preset veryfast -b:v 8000k -pix_fmt yuv420p -g 60 \
  -c:a aac -b:a 192k -shortest "$src"

# corvane's --fps 30 is the time base 1001/30030, exactly 30 frames a second;
# ffmpeg gets -r 30, so both write the source's 600 frames unchanged.
corvane_cmd=("$cli" --size 1280x720 --video-bitrate 2000 --fps 30 --sample-rate 44100
  --audio-bitrate 128 -o "$work/corvane" "$src")
ffmpeg_cmd=(ffmpeg -nostdin -v error -y -i "$src" -map 0:v:0 -map 0:a:0
  -vf scale=1280:720:flags=fast_bilinear -r 30
  -c:v libx264 -preset veryfast -b:v 2000k -bf 0
  -c:a aac -b:a 128k -ar 44100 -ac 2 "$work/ffmpeg.mp4")

# One timed run: appends "seconds peak_kb" to the named list.
timed() {
  local list=$1; shift
  # A fresh output folder before each corvane run, so that it writes
  # source.mp4 every time (ffmpeg overwrites its output with -y).
  if [ "$1" = "$cli" ]; then
    rm -rf "$work/corvane"
    mkdir -p "$work/corvane"
  fi
  /usr/bin/time -f '%e %M' -o "$work/time" "$@" 2>"$work/stderr" >/dev/null ||
    { echo "failed: $*" >&2; cat "$work/stderr" >&2; exit 1; }
  cat "$work/time" >>"$work/$list"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "Warm-up run of each..."
timed warmup "${corvane_cmd[@]}"
timed warmup "${ffmpeg_cmd[@]}"
: >"$work/corvane.times"
: >"$work/ffmpeg.times"
for ((i = 1; i <= runs; i++)); do
  # Alternate which goes first, so neither always runs on a warmer machine.
  if ((i % 2)); then
    timed corvane.times "${corvane_cmd[@]}"
    timed ffmpeg.times "${ffmpeg_cmd[@]}"
  else
    timed ffmpeg.times "${ffmpeg_cmd[@]}"
    timed corvane.times "${corvane_cmd[@]}"
  fi
  echo "run $i: corvane $(tail -1 "$work/corvane.times" | awk '{print $1 " s"}'), ffmpeg $(tail -1 "$work/ffmpeg.times" | awk '{print $1 " s"}')"
done

# The outputs of the last run, for a sanity check of like against like.
frames() { ffprobe -v error -count_packets -select_streams v:0 -show_entries stream=nb_read_packets -of csv=p=0 "$1"; }
corvane_out="$work/corvane/source.mp4"
echo "video frames written: corvane $(frames "$corvane_out"), ffmpeg $(frames "$work/ffmpeg.mp4")"

c_wall=$(awk '{print $1}' "$work/corvane.times" | median)
f_wall=$(awk '{print $1}' "$work/ffmpeg.times" | median)
c_rss=$(awk '{print $2}' "$work/corvane.times" | median)
f_rss=$(awk '{print $2}' "$work/ffmpeg.times" | median)
c_rss_max=$(awk '{print $2}' "$work/corvane.times" | sort -n | tail -1)
f_rss_max=$(awk '{print $2}' "$work/ffmpeg.times" | sort -n | tail -1)
echo
echo "runs each:                  $runs (after one warm-up), $(nproc) processors"
c_best=$(awk '{print $1}' "$work/corvane.times" | sort -n | head -1)
f_best=$(awk '{print $1}' "$work/ffmpeg.times" | sort -n | head -1)
echo "median wall time:           corvane ${c_wall} s, ffmpeg ${f_wall} s"
awk -v c="$c_wall" -v f="$f_wall" 'BEGIN { printf "wall-time ratio:            %.3f (corvane/ffmpeg, medians; target <= 1.0)\n", c / f }'
# On a busy machine the best runs say more than the medians.
awk -v c="$c_best" -v f="$f_best" 'BEGIN { printf "best runs:                  corvane %s s, ffmpeg %s s, ratio %.3f\n", c, f, c / f }'
awk -v c="$c_rss" -v f="$f_rss" -v cm="$c_rss_max" -v fm="$f_rss_max" 'BEGIN {
  printf "peak memory (median):       corvane %.1f MiB, ffmpeg %.1f MiB (ratio %.3f; target <= 1.0)\n", c / 1024, f / 1024, c / f
  printf "peak memory (largest run):  corvane %.1f MiB, ffmpeg %.1f MiB\n", cm / 1024, fm / 1024 }'
