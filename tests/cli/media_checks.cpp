/*
 * Runs ffprobe and ffmpeg as separate programs and turns their output and exit codes into values a
 * test can compare. The stream and format fields come from three ffprobe runs gathered into one
 * map, while the other checks take one run each. Nothing here throws on a bad file by itself:
 * failure shows as missing keys, -1 or false, so callers must check for those.
 */
#include "media_checks.h"

#include <cstdlib>
#include <sstream>
#include <vector>

#include "run_program.h"

namespace corvane::test {

namespace {

// "key=value" lines of ffprobe, each stored as prefix.key.
void add_fields(const std::string& prefix, const std::vector<std::string>& selection, const std::string& path,
                std::map<std::string, std::string>& fields) {
  std::vector<std::string> args = {"-v", "error"};
  args.insert(args.end(), selection.begin(), selection.end());
  args.insert(args.end(), {"-of", "default=nw=1", path});
  // The exit code is not looked at, so a file ffprobe cannot read simply adds no fields.
  std::istringstream lines(run_program("ffprobe", args).out);
  for (std::string line; std::getline(lines, line);) {
    const size_t eq = line.find('=');
    // Under the prefix "video", the line "width=320" becomes "video.width" with the value "320".
    // emplace keeps the first value if a key comes twice.
    if (eq != std::string::npos) fields.emplace(prefix + "." + line.substr(0, eq), line.substr(eq + 1));
  }
}

}  // namespace

std::map<std::string, std::string> media_fields(const std::string& path) {
  std::map<std::string, std::string> fields;
  const std::string entries = "stream=codec_name,width,height,sample_rate,channels";
  add_fields("video", {"-select_streams", "v:0", "-show_entries", entries}, path, fields);
  add_fields("audio", {"-select_streams", "a:0", "-show_entries", entries}, path, fields);
  add_fields("format", {"-show_entries", "format=duration"}, path, fields);
  return fields;
}

int video_frame_count(const std::string& path) {
  // nk=1 drops the key, leaving a bare number for atoi. A failed run gives -1, while a successful
  // run that prints nothing gives 0.
  const ProgramResult result =
      run_program("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                              "stream=nb_read_frames", "-of", "default=nw=1:nk=1", path});
  return result.exit_code == 0 ? std::atoi(result.out.c_str()) : -1;
}

bool decodes_cleanly(const std::string& path, std::string* errors) {
  const ProgramResult result = run_program("ffmpeg", {"-nostdin", "-v", "error", "-i", path, "-f", "null", "-"});
  if (errors) *errors = result.err;
  // Both tests are needed, because ffmpeg can report damaged data on standard error and still exit
  // with 0.
  return result.exit_code == 0 && result.err.empty();
}

bool make_clip(const std::string& path, double seconds, const std::string& size, int fps) {
  const std::string length = std::to_string(seconds);
  // The sine source is mono, so -ac 2 makes the sound stereo. -y replaces an existing file without
  // asking, and -nostdin keeps ffmpeg from reading the test's input.
  const ProgramResult result = run_program(
      "ffmpeg", {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                 "testsrc2=size=" + size + ":rate=" + std::to_string(fps) + ":duration=" + length, "-f",
                 "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=" + length, "-ac", "2",
                 "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac",
                 "-shortest", path});
  return result.exit_code == 0;
}

}  // namespace corvane::test
