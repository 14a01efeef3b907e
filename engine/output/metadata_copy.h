#pragma once
// What a file says about its content (when and where it was made, by which
// camera, its title ...) goes into the output; what describes the old
// encoding (encoder, handler names, vendor ids) does not.
#include <string>
#include <vector>

#include "engine/av_ptr.h"

namespace corvane {

// The content tags of the input file, under the names the output's
// container writes them by. A capture date an MP4 cannot hold is never
// wrapped round to another: it is kept as the file's date text when the
// input has none, else left out; either way `notes` gets a line.
void copy_file_tags(const AVFormatContext* input, AVFormatContext* output, std::vector<std::string>& notes);

// A track's language and title, and its marks (commentary, impaired,
// forced ...). The default mark is the caller's to give.
void copy_track_tags(const AVStream* input, AVStream* output);

// Names this program with its version as the output's maker (the MP4
// writer's encoding tool; its "encoder" is the library's own).
void mark_output_maker(AVFormatContext* output);

}  // namespace corvane
