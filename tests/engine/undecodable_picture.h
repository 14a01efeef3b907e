#pragma once
// A Matroska file whose default video stream has no decoder (Commodore 64
// charset video, which FFmpeg encodes and muxes but cannot read back),
// followed by a 320x200 H.264 stream at 10 fps that is not marked default.
#include <string>
#include <vector>

#include "support/media_probe.h"
#include "support/run_program.h"

namespace {

// Makes the file at path with the ffmpeg program; true when ffprobe sees its
// two video streams, the undecodable one marked default.
inline bool make_undecodable_picture_first(const std::string& path) {
  const std::vector<std::string> make = {
      "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x200:rate=10:duration=1", "-map", "0:v",
      "-map", "0:v", "-c:v:0", "a64multi", "-c:v:1", "libx264", "-pix_fmt:v:1", "yuv420p", "-disposition:v:0",
      "default", "-disposition:v:1", "0", path};
  if (corvane::test::run_program("ffmpeg", make).exit_code != 0) return false;
  const std::string streams = corvane::test::probe_value(
      {"-show_entries", "stream=codec_type,codec_name:stream_disposition=default"}, path);
  return streams == "unknown,video,1\nh264,video,0";
}

}  // namespace
