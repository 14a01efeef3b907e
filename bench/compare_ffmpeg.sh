#!/usr/bin/env bash
# Times corvane-cli against the ffmpeg program on the same conversion: a 20 s
# 1920x1080 30 fps H.264/AAC clip to 1280x720, 2000 kbps, 30 fps, AAC 128 kbps
# 44.1 kHz stereo, on every processor, then on 8, 4 and 2 (taskset), those
# the machine has.
# Runs alternate between the two; prints the median wall times, their ratio
# (corvane/ffmpeg), both peak memories and both outputs' SSIM against the source.
#
# usage: bench/compare_ffmpeg.sh [RUNS]      (default 5; CORVANE_CLI overrides the binary)
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-5}
cli=${CORVANE_CLI:-build/bin/corvane-cli}
[ -x "$cli" ] || { echo "no $cli: build first (cmake --build build)" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/corvane-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
. bench/timing.sh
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

# One round: a warm-up of each, then RUNS alternating pairs, on the
# processors the prefix command allows (none: all of them).
round() {
  local name=$1; shift
  local prefix=("$@")
  echo
  echo "== $name =="
  : >"$work/corvane.times"
  : >"$work/ffmpeg.times"
  one() {
    if [ "$1" = corvane ]; then
      # A fresh output folder each time, so corvane writes source.mp4 every
      # time (ffmpeg overwrites its output with -y).
      rm -rf "$work/corvane" && mkdir -p "$work/corvane"
      timed "$2" "${prefix[@]}" "${corvane_cmd[@]}"
    else
      timed "$2" "${prefix[@]}" "${ffmpeg_cmd[@]}"
    fi
  }
  one corvane warmup
  one ffmpeg warmup
  for ((i = 1; i <= runs; i++)); do
    # Alternate which goes first, so neither always runs on a warmer machine.
    if ((i % 2)); then one corvane corvane.times; one ffmpeg ffmpeg.times
    else one ffmpeg ffmpeg.times; one corvane corvane.times; fi
    echo "run $i: corvane $(tail -1 "$work/corvane.times" | awk '{print $1 " s"}'), ffmpeg $(tail -1 "$work/ffmpeg.times" | awk '{print $1 " s"}')"
  done
  frames() { ffprobe -v error -count_packets -select_streams v:0 -show_entries stream=nb_read_packets -of csv=p=0 "$1"; }
  echo "video frames written:   corvane $(frames "$work/corvane/source.mp4"), ffmpeg $(frames "$work/ffmpeg.mp4")"
  local c f
  c=$(wall_of corvane.times)
  f=$(wall_of ffmpeg.times)
  echo "median wall time:       corvane ${c} s, ffmpeg ${f} s ($runs runs each, load before: $load, after: $(cut -d' ' -f1-3 /proc/loadavg))"
  ratio_line corvane ffmpeg corvane.times ffmpeg.times
  printf "peak memory (median):   corvane %.1f MiB, ffmpeg %.1f MiB\n" "$(rss_of corvane.times)" "$(rss_of ffmpeg.times)"
  echo "SSIM against the source: corvane $(ssim_of "$work/corvane/source.mp4"), ffmpeg $(ssim_of "$work/ffmpeg.mp4")"
}

# SSIM (all planes) of an output against the source scaled to 1280x720 with
# lanczos: each output's loss, so the two can be compared.
ssim_of() {
  ffmpeg -nostdin -v info -i "$1" -i "$src" \
    -lavfi '[1:v]scale=1280:720:flags=lanczos[ref];[0:v][ref]ssim' -f null - 2>&1 |
    sed -n 's/.*SSIM .* All:\([0-9.]*\).*/\1/p'
}

wait_for_quiet
round "all $(nproc) processors"
for n in 8 4 2; do
  ((n < $(nproc))) || continue
  wait_for_quiet
  round "$n processors (taskset -c 0-$((n - 1)))" taskset -c "0-$((n - 1))"
done
