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
pair_ratio() { paste -d' ' "$work/$1" "$work/$2" | awk '{ print $1 / $3 }' | median; }

# Median wall seconds / peak MiB of a list.
wall_of() { awk '{print $1}' "$work/$1" | median; }
rss_of() { awk '{print $2 / 1024}' "$work/$1" | median; }
