#!/usr/bin/env bash
# Where a conversion's processor time goes, stage by stage: runs one command
# (corvane-cli and its arguments), reads every thread's name and processor
# time from /proc while it runs, and prints the seconds each thread name took,
# summed over the threads of that name and over the processes of the run,
# with the wall time and the load. The engine names its threads by stage:
# reading, decoder, picture, video encoder, sound (and the library threads each
# one starts carry its name); a child converting file N of a batch is "file N".
#
# usage: bench/stage_times.sh COMMAND [ARG ...]
#   e.g. bench/stage_times.sh taskset -c 0-7 build/bin/corvane-cli --size 1280x720 -o out clip.mp4
set -euo pipefail
shopt -s nullglob
[ $# -gt 0 ] || { sed -n '2,12p' "$0"; exit 2; }

period=${STAGE_PERIOD:-0.02}
hertz=$(getconf CLK_TCK)
seen=$(mktemp "${TMPDIR:-/tmp}/stage-times.XXXXXX")
trap 'rm -f "$seen"' EXIT

# The processes of the run: the command and its descendants, in $family.
# Shell builtins only, so that sampling costs little next to the command.
find_family() {
  family=("$1")
  local i=0 t kids k
  while ((i < ${#family[@]})); do
    for t in /proc/"${family[i]}"/task/*; do
      read -r -a kids 2>/dev/null <"$t/children" || continue
      for k in "${kids[@]}"; do family+=("$k"); done
    done
    ((i += 1))
  done
}

# One sample: "pid/tid|name|ticks" for every thread; the last sample of each
# thread holds its total.
sample() {
  local p t name stat fields
  find_family "$1"
  for p in "${family[@]}"; do
    for t in /proc/"$p"/task/*; do
      read -r name 2>/dev/null <"$t/comm" || continue
      read -r stat 2>/dev/null <"$t/stat" || continue
      # utime and stime are fields 14 and 15, counted after the name's ")".
      read -r -a fields <<<"${stat##*) }"
      echo "$p/${t##*/}|$name|$((fields[11] + fields[12]))"
    done
  done
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
start=$(date +%s.%N)
"$@" >/dev/null 2>&1 &
pid=$!
while kill -0 "$pid" 2>/dev/null; do
  sample "$pid" >>"$seen"
  sleep "$period"
done
wait "$pid" || echo "the command exited with $?"
end=$(date +%s.%N)
wall=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.2f", e - s }')
echo "wall: $wall s, load after: $(cut -d' ' -f1-3 /proc/loadavg)"
# A thread's name may change while it runs (a library thread named at its
# start): its time is counted under the name it had last.
awk -F'|' -v hz="$hertz" -v wall="$wall" '
  { ticks[$1] = $3; name[$1] = $2 }
  END {
    for (t in ticks) { sum[name[t]] += ticks[t]; count[name[t]]++ }
    printf "%-16s %8s %8s %s\n", "thread", "threads", "cpu s", "busy cores over the wall time"
    for (n in sum) printf "%-16s %8d %8.2f %.2f\n", n, count[n], sum[n] / hz, sum[n] / hz / wall | "sort -k3 -n -r"
  }' "$seen"
