#!/usr/bin/env bash
# A staged install (DESTDIR), as a packager makes one, holds every file once
# under the prefix and passes the desktop validators. With the prefix then
# read-only, the installed corvane-cli converts a clip, and the installed
# corvane starts with its texts and keeps the user's choices in
# $XDG_CONFIG_HOME/corvane/setting.ini, leaving the prefix untouched.
# usage: install_test.sh BUILD_DIR CLIP
set -euo pipefail
build=$1
clip=$2
app_id=io.github.corvane.Corvane

work=$(mktemp -d)
source "$(dirname "$0")/install_support.sh"
server=
cleanup() {
  for process in $server $bus; do kill "$process" 2>/dev/null || true; done
  [ -z "$server" ] || wait "$server" 2>/dev/null || true
  chmod -R u+w "$work"
  rm -rf "$work"
}
trap cleanup EXIT

stage=$work/stage
prefix=$stage/usr
DESTDIR=$stage cmake --install "$build" --prefix /usr >"$work/install.log"

# ---- every file once, under the prefix ----
diff <(files_under "$stage") <(expected_files usr window) || fail "installed files differ from the expected list"
duplicates=$(sed -n 's/^-- \(Installing\|Up-to-date\): //p' "$work/install.log" | sort | uniq -d)
[ -z "$duplicates" ] || fail "installed twice: $duplicates"

desktop-file-validate "$prefix/share/applications/$app_id.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$prefix/share/metainfo/$app_id.metainfo.xml" || fail "metainfo"
for page in corvane corvane-cli; do check_manual_page "$prefix/share/man/man1/$page.1.gz" "$page"; done
check_completion "$prefix/share/bash-completion/completions/corvane-cli"

chmod -R a-w "$stage"
fingerprint() { (cd "$stage" && find . -exec stat -c '%n %a %s %Y' {} + | LC_ALL=C sort); }
before=$(fingerprint)

export HOME=$work/home XDG_CONFIG_HOME=$work/config
mkdir -p "$HOME"

# ---- the installed corvane-cli ----
# A name JSON must escape, given as an argument; the others on standard input.
odd=$work/$'quote" back\\slash tab\t \xff'.mp4
cp "$clip" "$odd"
status=0
printf '%s\n\n%s\n' "$clip" "$work/missing.mp4" |
  "$prefix/bin/corvane-cli" --probe --json "$odd" - >"$work/probe.json" 2>"$work/probe.err" || status=$?
[ "$status" -eq 1 ] || fail "--probe with a missing file: exit $status, not 1"
python3 - "$work/probe.json" "$clip" "$work/probe.err" "$work/missing.mp4" "$odd" <<'PY' || fail "--probe --json"
import json, os, sys
refusals = [json.loads(line) for line in open(sys.argv[3], encoding="utf-8").read().splitlines()]
assert refusals == [{"event": "refused", "input": sys.argv[4], "reason": "No such file or directory"}], refusals
lines = open(sys.argv[1], encoding="utf-8").read().splitlines()
assert len(lines) == 2, lines
# The byte that is no UTF-8 reads as U+FFFD; everything else as it is.
odd = os.fsencode(sys.argv[5]).decode("utf-8", errors="replace")
for line, path in zip(lines, (odd, sys.argv[2])):
    probe = json.loads(line)
    expected = {"path": path, "extension": "mp4", "size": "320*240", "frame_rate": "25.00fps",
                "width": 320, "height": 240, "sample_rate": 44100, "channels": 2}
    for key, value in expected.items():
        assert probe[key] == value, (key, probe[key], value)
    assert probe["duration"].startswith("00:00:02."), probe
    assert abs(probe["duration_seconds"] - 2.0) < 0.05, probe
    for key in ("bit_rate", "profile"):
        assert isinstance(probe[key], str) and probe[key], (key, probe)
PY

mkdir "$work/out"
"$prefix/bin/corvane-cli" --json -o "$work/out" "$clip" 2>"$work/convert.err" ||
  fail "conversion: $(cat "$work/convert.err")"
if grep -q $'\e' "$work/convert.err"; then fail "escape codes on a standard error that is no terminal"; fi
python3 - "$work/convert.err" <<'PY' || fail "--json progress: $(cat "$work/convert.err")"
import json, sys
events = [json.loads(line) for line in open(sys.argv[1], encoding="utf-8").read().splitlines()]
assert [e for e in events if e["event"] == "file"][0]["status"] == "done", events
assert events[-1] == {"event": "end", "files": 1, "converted": 1, "failed": 0, "cancelled": 0, "not_started": 0, "refused": 0}, events[-1]
PY
output=$work/out/$(basename "${clip%.*}").mp4
duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$output")
streams=$(ffprobe -v error -show_entries stream=codec_name -of csv=p=0 "$output" | tr '\n' ' ')
[ "$streams" = "h264 aac " ] || fail "streams of the output: $streams"
awk -v d="$duration" 'BEGIN { exit !(d > 1.9 && d < 2.1) }' || fail "output lasts $duration s, the clip 2 s"

# ---- the installed corvane, on a display of its own ----
# Xvfb picks a free display and says which once it is ready; the display is
# then checked to take a client. A server that ends before it does, or a
# window program that still cannot reach it, gets a new server, twice at most.
start_display() {
  : >"$work/display"
  exec 3>"$work/display"
  Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 2>"$work/xvfb.log" &
  server=$!
  exec 3>&-
  wait_while_running "$server" 60 test -s "$work/display" || return 1
  export DISPLAY=:$(head -n 1 "$work/display")
  wait_while_running "$server" 30 xdotool getdisplaygeometry >/dev/null 2>&1
}
stop_display() {
  [ -z "$server" ] || { kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; }
  server=
}
unset QT_QPA_PLATFORM
start_session_bus

# The caption is the language file's name and version: it shows once the texts are read.
caption=$(sed -n 's/^name=//p' "$prefix/share/corvane/languages/Chinese.ini")
window_shown() { xdotool search --name "^$caption " >/dev/null 2>&1; }
for attempt in 1 2 3; do
  start_display || { stop_display; continue; }
  "$prefix/bin/corvane" --verbose "$clip" >"$work/corvane.log" 2>&1 &
  program=$!
  wait_while_running "$program" 120 window_shown && break
  kill "$program" 2>/dev/null || true
  wait "$program" 2>/dev/null || true
  grep -q "could not connect to display" "$work/corvane.log" && [ "$attempt" -lt 3 ] ||
    fail "no window captioned '$caption ...': $(cat "$work/corvane.log") (Xvfb: $(cat "$work/xvfb.log"))"
  echo "display $DISPLAY refused the window program; a new one (Xvfb: $(cat "$work/xvfb.log"))" >&2
  stop_display
done
[ -n "$server" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
# The file on the command line is probed once the window is up; with
# --verbose the probe writes the file's streams to the log.
probe_line="/$(basename "$clip")':"
wait_while_running "$program" 120 grep -qF "$probe_line" "$work/corvane.log" ||
  { kill "$program" 2>/dev/null || true; fail "the command line's file was not probed: $(cat "$work/corvane.log")"; }
kill -TERM "$program"
status=0
wait "$program" || status=$?
[ "$status" -eq 0 ] || fail "corvane ended with $status after SIGTERM: $(cat "$work/corvane.log")"

settings=$XDG_CONFIG_HOME/corvane/setting.ini
[ -f "$settings" ] || fail "no $settings"
grep -qx 'file=Chinese.ini' "$settings" || fail "the settings were not made from the installed default"
grep -A5 -x '\[JOIN\]' "$settings" | grep -qx 'samplerate=0' || fail "the choices were not written: $(cat "$settings")"
[ "$(fingerprint)" = "$before" ] || fail "the prefix changed"
[ -z "$(find "$HOME" -name setting.ini)" ] || fail "settings written under HOME: $(find "$HOME" -name setting.ini)"
echo "install layout: ok"
