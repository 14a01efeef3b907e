#pragma once
// What ffprobe and ffmpeg say about a file.
#include <map>
#include <string>

namespace corvane::test {

// ffprobe's stream and format fields, keyed as "video.width", "audio.sample_rate",
// "format.duration"; the first stream of each type only.
std::map<std::string, std::string> media_fields(const std::string& path);

// Number of video frames ffprobe decodes.
int video_frame_count(const std::string& path);

// True when ffmpeg decodes the whole file without an error.
bool decodes_cleanly(const std::string& path, std::string* errors = nullptr);

// Makes a clip with the ffmpeg program: lavfi test picture and tone.
bool make_clip(const std::string& path, double seconds, const std::string& size, int fps);

}  // namespace corvane::test
