# Shared by the benchmark scripts (sourced): timed runs with GNU time and medians.
# Needs $work (a scratch folder).

[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (apt-get install time)" >&2; exit 2; }
command -v ffmpeg >/dev/null || { echo "needs the ffmpeg program" >&2; exit 2; }

# One timed run: appends "seconds peak_kb" to $work/LIST. Peak memory is GNU
# time's "Maximum resident set size": the largest single process.
timed() {
  local list=$1; shift
  /usr/bin/time -f '%e %M' -o "$work/time" "$@" 2>"$work/stderr" >/dev/null ||
    { echo "failed: $*" >&2; cat "$work/stderr" >&2; exit 1; }
  cat "$work/time" >>"$work/$list"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Median of the run-by-run ratios of two lists' wall times (run i of one
# against run i of the other, taken next to each other): steadier than the
# ratio of the medians when the machine's load drifts.
pair_ratios() { paste -d' ' "$work/$1" "$work/$2" | awk '{ print $1 / $3 }'; }
pair_ratio() { pair_ratios "$1" "$2" | median; }
# Their smallest and largest, "0.512-0.548".
pair_range() { pair_ratios "$1" "$2" | sort -n | awk 'NR == 1 { low = $1 } { high = $1 } END { printf "%.3f-%.3f", low, high }'; }

# The headline figure: the median of the run-by-run ratios with their range,
# then the ratio of the medians, for A/B (names as printed).
ratio_line() {
  local a=$1 b=$2 list_a=$3 list_b=$4
  awk -v p="$(pair_ratio "$list_a" "$list_b")" -v r="$(pair_range "$list_a" "$list_b")" -v n="$(wc -l <"$work/$list_a")" \
    -v ma="$(wall_of "$list_a")" -v mb="$(wall_of "$list_b")" -v a="$a" -v b="$b" 'BEGIN {
    printf "%s/%s:  %.3f, median of %d run-by-run ratios (range %s); ratio of the medians %.3f\n", a, b, p, n, r, ma / mb }'
}

# Waits until the machine is quiet: the 1-minute load below BENCH_QUIET_LOAD
# (default 1.5), for at most BENCH_QUIET_WAIT seconds (default 600); then
# says under what load the series goes on. Sets $load to the load before it.
wait_for_quiet() {
  local limit=${BENCH_QUIET_LOAD:-1.5} wait=${BENCH_QUIET_WAIT:-600} waited=0
  while awk -v l="$(cut -d' ' -f1 /proc/loadavg)" -v m="$limit" 'BEGIN { exit !(l >= m) }'; do
    if ((waited >= wait)); then
      echo "(the load stayed at $(cut -d' ' -f1-3 /proc/loadavg) for ${wait} s: going on under load; these figures claim nothing)"
      break
    fi
    sleep 5
    waited=$((waited + 5))
  done
  load=$(cut -d' ' -f1-3 /proc/loadavg)
}

# Median wall seconds / peak MiB of a list.
wall_of() { awk '{print $1}' "$work/$1" | median; }
rss_of() { awk '{print $2 / 1024}' "$work/$1" | median; }
