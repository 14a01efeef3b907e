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
server=
cleanup() {
  [ -z "$server" ] || kill "$server" 2>/dev/null || true
  chmod -R u+w "$work"
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

stage=$work/stage
prefix=$stage/usr
DESTDIR=$stage cmake --install "$build" --prefix /usr >"$work/install.log"

# ---- every file once, under the prefix ----
expected="./usr/bin/corvane
./usr/bin/corvane-cli
./usr/share/applications/$app_id.desktop
./usr/share/bash-completion/completions/corvane-cli
./usr/share/corvane/languages/Chinese.ini
./usr/share/corvane/languages/English.ini
./usr/share/corvane/setting.ini
./usr/share/doc/corvane/changelog.gz
./usr/share/doc/corvane/copyright
./usr/share/man/man1/corvane-cli.1.gz
./usr/share/man/man1/corvane.1.gz
./usr/share/metainfo/$app_id.metainfo.xml"
for size in 16 24 32 48 64 256; do
  expected+=$'\n'"./usr/share/icons/hicolor/${size}x$size/apps/$app_id.png"
done
installed=$(cd "$stage" && find . -type f -o -type l | LC_ALL=C sort)
diff <(echo "$installed") <(echo "$expected" | LC_ALL=C sort) || fail "installed files differ from the expected list"
duplicates=$(sed -n 's/^-- \(Installing\|Up-to-date\): //p' "$work/install.log" | sort | uniq -d)
[ -z "$duplicates" ] || fail "installed twice: $duplicates"

desktop-file-validate "$prefix/share/applications/$app_id.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$prefix/share/metainfo/$app_id.metainfo.xml" || fail "metainfo"
for page in corvane corvane-cli; do
  zcat "$prefix/share/man/man1/$page.1.gz" | grep -q "^\.TH ${page^^} 1" || fail "manual page $page"
done
bash -n "$prefix/share/bash-completion/completions/corvane-cli" || fail "bash completion"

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
exec 3>"$work/display"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 2>"$work/xvfb.log" &
server=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=:$(cat "$work/display")
unset QT_QPA_PLATFORM

"$prefix/bin/corvane" "$clip" >"$work/corvane.log" 2>&1 &
program=$!
# The caption is the language file's name and version: it shows once the texts are read.
caption=$(sed -n 's/^name=//p' "$prefix/share/corvane/languages/Chinese.ini")
window=
for _ in $(seq 300); do
  window=$(xdotool search --name "^$caption " 2>/dev/null | head -n 1) && [ -n "$window" ] && break
  kill -0 "$program" 2>/dev/null || break
  sleep 0.1
done
[ -n "$window" ] || { kill "$program" 2>/dev/null; fail "no window captioned '$caption ...': $(cat "$work/corvane.log")"; }
sleep 0.5  # the command line's file is probed once the window is up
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
