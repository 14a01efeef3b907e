#pragma once
// Track titles FFmpeg's MP4 and QuickTime reader leaves unread: each
// track's user-data "name", where FFmpeg's own writer, HandBrake and
// QuickTime put a track's title ("English", "Commentary").
#include <string>

#include "engine/av_ptr.h"

namespace corvane {

// For an MP4 or QuickTime input opened from path: gives every stream that
// has no "title" tag the name its track's user data holds. Any other input,
// or a file whose boxes cannot be read, is left as it is.
void read_track_titles(AVFormatContext* input, const std::string& path);

}  // namespace corvane
