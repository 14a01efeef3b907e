#pragma once
// What a file says about its content (when and where it was made, by which
// camera, its title ...) goes into the output; what describes the old
// encoding (encoder, handler names, vendor ids) does not.
#include <string>
#include <vector>

#include "engine/av_ptr.h"

namespace corvane {

// The content tags of the input file, under the names the output's
// container writes them by. A capture date is never wrapped round to
// another: one after 2040 is left to write_wide_dates; one before 1904,
// which an MP4 cannot hold, is kept as the file's date text when the input
// has none, else left out, and either way `notes` gets a line.
void copy_file_tags(const AVFormatContext* input, AVFormatContext* output, std::vector<std::string>& notes);

// The input's capture date as text, or null when it has none.
const char* capture_date_of(const AVFormatContext* input);

// A track's language and title, and its marks (commentary, impaired,
// forced ...). The default mark is the caller's to give.
void copy_track_tags(const AVStream* input, AVStream* output);

// The picture's timecode ("01:00:00:00"): the video stream's own, else a
// timecode track's, else the file's; the MP4 and QuickTime writers make a
// timecode track of it, counted at `rate` (the output picture's frame rate).
// Nothing when the input has none.
void copy_timecode(const AVFormatContext* input, int video_index, AVStream* output, AVRational rate);

// Names this program with its version as the output's maker (the MP4
// writer's encoding tool; its "encoder" is the library's own).
void mark_output_maker(AVFormatContext* output);

}  // namespace corvane
