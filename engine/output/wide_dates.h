#pragma once
// A capture date after 2040 in a finished MP4: FFmpeg's writer would wrap it
// round in its 32-bit date fields, so it is left out of them (see
// metadata_copy.h) and written here in the boxes' 64-bit form.
#include <string>
#include <vector>

#include "engine/av_ptr.h"

namespace corvane {

// When the input's capture date needs the 64-bit fields, rewrites the movie,
// track and media headers of the finished MP4 at path (the movie box must be
// the file's last, as FFmpeg writes it without fast start) in that form with
// the date. A file laid out otherwise keeps no date, and `notes` says so.
// 0, or a negative error.
int write_wide_dates(const std::string& path, const AVFormatContext* input, const AVFormatContext* output,
                     std::vector<std::string>& notes);

}  // namespace corvane
