#pragma once
// The camera's make and model in a finished MP4. FFmpeg's MP4 writer keeps
// them only in QuickTime files, so they are added afterwards as QuickTime
// user-data texts (©mak, ©mod), which players and photo libraries read in
// MP4 files too.
#include <string>

#include "engine/av_ptr.h"

namespace corvane {

// Adds the "make" and "model" tags of the finished MP4 output, written to
// path, to its movie's user data; the movie box must be the file's last box
// (as FFmpeg writes it without fast start). Nothing changes for another
// container, without either tag, or for a file laid out otherwise. 0, or a
// negative error.
int add_camera_tags(const std::string& path, const AVFormatContext* output);

}  // namespace corvane
