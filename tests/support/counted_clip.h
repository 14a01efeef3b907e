#pragma once
// A clip whose pictures tell their number by their grey level, and what the
// chunk tests read back from an output: levels, packets, key frames, sound.
#include <string>
#include <vector>

namespace corvane::test {

// 160x90 at rate pictures a second whose picture n is grey at level
// 20 + (3n mod 201), key frames every 60 pictures, and a steady 440 Hz tone.
bool make_counted_clip(const std::string& path, int seconds, int rate = 30);

// The output's pictures as the grey level each shows, in order.
std::vector<int> picture_levels(const std::string& path);

// The video packets' stamps and flags (K: key frame), one a line.
std::string video_packets(const std::string& path);

// Key frames' times in those lines, whole milliseconds.
std::vector<long> key_times(const std::string& packets);

// The sound's packets, bit for bit, as an MD5.
std::string sound_digest(const std::string& path);

}  // namespace corvane::test
