#!/usr/bin/env bash
# Makes docs/main-window.png under Xvfb from a scratch copy of the program
# folder, so the real build/bin/setting.ini is left alone.
#   cmake --build build --target main_window_shot && docs/screenshot/take_screenshot.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp build/bin/main_window_shot "$scratch/"
cp -r build/bin/languages "$scratch/"
printf '[LANGUAGE]\nfile=Chinese.ini\n\n[PATH]\nname=/home/user/Videos/converted\n\n[DIR]\nopen=1\n\n[JOIN]\nsize=6\naudioquality=2\n' \
  >"$scratch/setting.ini"
media=$(mktemp -d /tmp/Videos-XXXX)
trap 'rm -rf "$scratch" "$media"' EXIT
ff() { ffmpeg -nostdin -v error -y "$@"; }
ff -f lavfi -i testsrc2=size=1280x720:rate=30:duration=12 -f lavfi -i sine=duration=12 -ac 2 \
   -c:v libx264 -preset ultrafast -c:a aac "$media/holiday_beach.mp4"
ff -f lavfi -i testsrc=size=640x480:rate=25:duration=65 -f lavfi -i sine=duration=65 -ac 2 \
   -c:v mpeg4 -q:v 5 -c:a libmp3lame "$media/birthday_party.avi"
ff -f lavfi -i smptebars=size=1920x1080:rate=30000/1001:duration=5 -f lavfi -i sine=duration=5 -ac 2 \
   -c:v libx264 -preset ultrafast -c:a aac "$media/CAMERA_0042.MOV"
xvfb-run -a -s "-screen 0 1024x768x24" \
  "$scratch/main_window_shot" docs/main-window.png \
  "$media/holiday_beach.mp4" "$media/birthday_party.avi" "$media/CAMERA_0042.MOV"
echo "docs/main-window.png"
