#!/usr/bin/env bash
# Makes docs/main-window.png under Xvfb: the English window beside the Chinese
# one, each drawn from a scratch copy of the program folder, so the real
# build/bin/setting.ini is left alone. Needs xvfb-run, ffmpeg and ImageMagick.
#   cmake --build build --target main_window_shot && docs/screenshot/take_screenshot.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
scratch=$(mktemp -d)
media=$(mktemp -d /tmp/Videos-XXXX)
trap 'rm -rf "$scratch" "$media"' EXIT
cp build/bin/main_window_shot "$scratch/"
cp -r build/bin/languages "$scratch/"
ff() { ffmpeg -nostdin -v error -y "$@"; }
ff -f lavfi -i testsrc2=size=1280x720:rate=30:duration=12 -f lavfi -i sine=duration=12 -ac 2 \
   -c:v libx264 -preset ultrafast -c:a aac "$media/holiday_beach.mp4"
ff -f lavfi -i testsrc=size=640x480:rate=25:duration=65 -f lavfi -i sine=duration=65 -ac 2 \
   -c:v mpeg4 -q:v 5 -c:a libmp3lame "$media/birthday_party.avi"
ff -f lavfi -i smptebars=size=1920x1080:rate=30000/1001:duration=5 -f lavfi -i sine=duration=5 -ac 2 \
   -c:v libx264 -preset ultrafast -c:a aac "$media/CAMERA_0042.MOV"

shots=()
for language in English Chinese; do
  printf '[LANGUAGE]\nfile=%s.ini\n\n[PATH]\nname=/home/user/Videos/converted\n\n[DIR]\nopen=1\n\n[JOIN]\nsize=6\naudioquality=2\n' \
    "$language" >"$scratch/setting.ini"
  # An empty state folder: a batch a crashed window left would ask to be restored.
  XDG_STATE_HOME=$scratch/state xvfb-run -a -s "-screen 0 1024x768x24" \
    "$scratch/main_window_shot" "$scratch/$language.png" \
    "$media/holiday_beach.mp4" "$media/birthday_party.avi" "$media/CAMERA_0042.MOV"
  shots+=("$scratch/$language.png")
done

# Side by side, a narrow clear gap between them.
magick=$(command -v magick || command -v convert)
"$magick" -background none "${shots[0]}" -size 16x1 xc:none "${shots[1]}" +append +repage docs/main-window.png
echo "docs/main-window.png"
