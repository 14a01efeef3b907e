#pragma once
// Media clips: the fixtures made once per build tree, and clips of a chosen
// length made by the ffmpeg program on demand.
#include <string>
#include <vector>

namespace corvane::test {

// Path of a fixture made by tests/fixtures/make_fixtures.sh.
std::string fixture(const std::string& name);

// Files that once made the program go wrong, kept in the source tree.
std::string regressions_folder();

// The fixtures of every source kind: one per container and video codec.
const std::vector<std::string>& source_kinds();

// An H.264/AAC clip of a test picture and a 440 Hz stereo tone; size as "640x360".
bool make_clip(const std::string& path, double seconds, const std::string& size, int fps);

// A 30-second 640x360 clip at 30 fps, long enough to stop in the middle;
// made once per test program (empty when it could not be made).
const std::string& long_clip();

}  // namespace corvane::test
