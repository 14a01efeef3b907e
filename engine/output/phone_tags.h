#pragma once
// The place and the camera's make and model in a finished MP4, as phones
// write them: QuickTime user-data texts (©xyz, ©mak, ©mod), which photo
// libraries and players read in MP4 files. FFmpeg's MP4 writer writes these
// only into QuickTime files (the place it writes as a 3GPP box), so they
// are added afterwards.
#include <string>

#include "engine/av_ptr.h"

namespace corvane {

// Adds the "location", "make" and "model" tags of the finished MP4 output, written to
// path, to its movie's user data; the movie box must be the file's last box
// (as FFmpeg writes it without fast start). Nothing changes for another
// container, without either tag, or for a file laid out otherwise. 0, or a
// negative error.
int add_phone_tags(const std::string& path, const AVFormatContext* output);

}  // namespace corvane
