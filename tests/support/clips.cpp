/*
 * Builds paths to the fixtures of the build and source trees, and has ffmpeg synthesize a clip
 * when a test needs a chosen length; long_clip() keeps one such clip for the whole test program.
 */
#include "clips.h"

#include "run_program.h"
#include "scratch_folder.h"

namespace corvane::test {

std::string fixture(const std::string& name) { return std::string(CORVANE_FIXTURE_DIR) + "/" + name; }

std::string regressions_folder() { return std::string(CORVANE_SOURCE_DIR) + "/tests/fixtures/regressions"; }

const std::vector<std::string>& source_kinds() {
  static const std::vector<std::string> kinds = {"h264_aac.mp4", "mpeg2.ts", "mpeg4.avi",
                                                 "vp9.webm",     "hevc.mkv", "theora.ogg"};
  return kinds;
}

// Picture and tone are each given the same duration, 30 becoming "30.000000". Only ffmpeg's exit
// status decides the answer.
bool make_clip(const std::string& path, double seconds, const std::string& size, int fps) {
  const std::string length = std::to_string(seconds);
  const ProgramResult result = run_program(
      "ffmpeg", {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                 "testsrc2=size=" + size + ":rate=" + std::to_string(fps) + ":duration=" + length, "-f",
                 "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=" + length, "-ac", "2",
                 "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac",
                 "-shortest", path});
  return result.exit_code == 0;
}

}  // namespace corvane::test

namespace corvane::test {

// The statics are set up on the first call, folder before path. A failed run is remembered too, so
// later calls return the empty string without trying again.
const std::string& long_clip() {
  static const ScratchFolder folder;
  static const std::string path = folder.file("long.mp4");
  static const bool made = make_clip(path, 30, "640x360", 30);
  static const std::string none;
  return made ? path : none;
}

}  // namespace corvane::test
