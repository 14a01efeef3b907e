#pragma once
// A part's fragments copied, packet by packet, into a plain MP4: the
// streams, tags and chapters of the output that wrote them, the stamps as
// the encoders gave them.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/av_ptr.h"

namespace corvane {

// Every stamp in a part lies this much (in AV_TIME_BASE units) after the
// output's own, so that none is below 0 (the sound's encoder delay).
inline constexpr int64_t kPartLeadUs = 1000000;

// Reads the part at part_path and writes it as a plain file at plain_path,
// described as `described` is (its format, streams, tags and chapters).
// last_durations: each stream's last packet's duration in its time base
// (fragments keep only the gaps between packets); 0 or less keeps the
// part's. 0 or a negative error.
int copy_part_into_plain(const std::string& part_path, const AVFormatContext* described,
                         const std::vector<int64_t>& last_durations, const std::string& plain_path);

}  // namespace corvane
