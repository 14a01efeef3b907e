#!/usr/bin/env bash
# Times corvane-cli on one long file against another build of it and the
# ffmpeg program: a SECONDS-long 1920x1080 30 fps H.264/AAC clip (made once
# in a temporary folder) to 1280x720, 2000 kbps, 30 fps, AAC 128 kbps 44.1 kHz,
# the same commands as bench/compare_ffmpeg.sh, on every processor. Runs
# alternate among the three; prints for each the median wall time, processor
# seconds (user + system) and peak memory, the load before and after, the
# medians of the run-by-run wall-time ratios, and each output's SSIM against
# the source and its video bit rate.
#
# usage: bench/long_file.sh [SECONDS [RUNS]]   (default 300 and 3)
#   CORVANE_CLI: the build timed (build/bin/corvane-cli)
#   BASE_CLI: the build compared with (none: only ffmpeg)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-300}
runs=${2:-3}
cli=${CORVANE_CLI:-build/bin/corvane-cli}
base=${BASE_CLI:-}
[ -x "$cli" ] || { echo "no $cli: build first (cmake --build build)" >&2; exit 2; }
[ -z "$base" ] || [ -x "$base" ] || { echo "no $base" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/corvane-long.XXXXXX")
trap 'rm -rf "$work"' EXIT
. bench/timing.sh
src="$work/source.mp4"

echo "Making the $seconds s 1920x1080 30 fps source clip..."
ffmpeg -nostdin -v error -y \
  -f lavfi -i "testsrc2=size=1920x1080:rate=30:duration=$seconds" \
  -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=$seconds" -ac 2 \
  -c:v libx264 -preset veryfast -b:v 8000k -pix_fmt yuv420p -g 60 \
  -c:a aac -b:a 192k -shortest "$src"

targets=(--size 1280x720 --video-bitrate 2000 --fps 30 --sample-rate 44100 --audio-bitrate 128)
names=(corvane)
[ -z "$base" ] || names+=(base)
names+=(ffmpeg)

# One run of name: "wall user system peak_kb" appended to $work/name.times.
one() {
  local name=$1 out="$work/$1.mp4"
  rm -f "$out"
  local cmd
  case $name in
    corvane) cmd=("$cli" "${targets[@]}" --to "$out" "$src") ;;
    base) cmd=("$base" "${targets[@]}" --to "$out" "$src") ;;
    ffmpeg) cmd=(ffmpeg -nostdin -v error -y -i "$src" -map 0:v:0 -map 0:a:0
      -vf scale=1280:720:flags=fast_bilinear -r 30 -c:v libx264 -preset veryfast -b:v 2000k -bf 0
      -c:a aac -b:a 128k -ar 44100 -ac 2 "$out") ;;
  esac
  /usr/bin/time -f '%e %U %S %M' -o "$work/time" "${cmd[@]}" >/dev/null 2>"$work/stderr" ||
    { echo "failed: ${cmd[*]}" >&2; cat "$work/stderr" >&2; exit 1; }
  cat "$work/time" >>"$work/$name.times"
}

load=$(cut -d' ' -f1-3 /proc/loadavg)
for name in "${names[@]}"; do one "$name"; : >"$work/$name.times"; done  # warm-up
for ((i = 1; i <= runs; i++)); do
  # A different one first each run, so none always runs on a warmer machine.
  for ((k = 0; k < ${#names[@]}; k++)); do one "${names[(i + k) % ${#names[@]}]}"; done
done

ssim_of() {
  ffmpeg -nostdin -v info -i "$1" -i "$src" \
    -lavfi '[1:v]scale=1280:720:flags=lanczos[ref];[0:v][ref]ssim' -f null - 2>&1 |
    sed -n 's/.*SSIM .* All:\([0-9.]*\).*/\1/p'
}
echo
echo "== one ${seconds}-s 1080p file, $(nproc) processors, $runs runs each (load before: $load, after: $(cut -d' ' -f1-3 /proc/loadavg)) =="
for name in "${names[@]}"; do
  cpu=$(awk '{ print $2 + $3 }' "$work/$name.times" | median)
  rate=$(ffprobe -v error -select_streams v:0 -show_entries stream=bit_rate -of csv=p=0 "$work/$name.mp4")
  wall=$(awk '{ print $1 }' "$work/$name.times" | median)
  peak=$(awk '{ print $4 / 1024 }' "$work/$name.times" | median)
  printf "%-8s wall %6.2f s  processor %7.2f s  peak %6.1f MiB  SSIM %s  video %s bit/s\n" "$name" \
    "$wall" "$cpu" "$peak" "$(ssim_of "$work/$name.mp4")" "$rate"
done
for name in "${names[@]}"; do
  [ "$name" = corvane ] && continue
  printf "corvane/%s wall-time ratio (median of the run-by-run ratios): %.3f\n" "$name" \
    "$(paste -d' ' "$work/corvane.times" "$work/$name.times" | awk '{ print $1 / $5 }' | median)"
done
