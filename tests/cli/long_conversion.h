#pragma once
// A conversion of the shared long clip (10 s, 640x360, 25 fps) that takes
// long enough to be stopped in the middle, and how to see it under way.
#include <filesystem>
#include <string>
#include <vector>

#include "support/clips.h"

namespace corvane::test {

inline std::string ten_second_clip() { return fixture("ten_seconds.mp4"); }

// corvane-cli's targets that make the clip seconds of work: 1920x1080 at 60
// pictures a second, 5 Mbit/s.
inline std::vector<std::string> long_conversion_targets() {
  return {"--size", "1920x1080", "--fps", "60", "--video-bitrate", "5000"};
}

// How many outputs in the folder (under their temporary names) hold their
// first block of packets. The block is 256 KB, some 20 pictures, while the
// reading is still seconds of work from the clip's end.
inline int outputs_under_way(const std::filesystem::path& folder) {
  std::error_code ec;
  int going = 0;
  for (const auto& item : std::filesystem::directory_iterator(folder, ec)) going += item.file_size(ec) > 200000;
  return going;
}

}  // namespace corvane::test
