#pragma once
// What the ffprobe and ffmpeg programs say about a media file; never the code
// under test. No shell is involved, so any file name will do.
#include <map>
#include <string>
#include <vector>

namespace corvane::test {

using StreamFields = std::map<std::string, std::string>;

// ffprobe with these selection arguments, as "csv=p=0" text without the
// trailing line end.
std::string probe_value(const std::vector<std::string>& selection, const std::string& path);

// Every stream's codec_type, codec_name, width, height, channels and
// sample_rate, as far as the stream has them.
std::vector<StreamFields> probe_streams(const std::string& path);
// The streams of one codec type ("video", "audio").
std::vector<StreamFields> streams_of_type(const std::string& path, const std::string& type);
// Codec names of the streams of one type, or of every stream when type is empty.
std::vector<std::string> stream_codecs(const std::string& path, const std::string& type = "");

// The first stream of each type's fields, keyed as "video.width" or
// "audio.sample_rate".
StreamFields media_fields(const std::string& path);

// Decoded frames of the first video stream; -1 when ffprobe cannot read it.
long video_frame_count(const std::string& path);
// Decoded samples of the first audio stream.
long audio_sample_count(const std::string& path);
// Samples the first audio stream's packets carry, leaving out the encoder's
// priming (packets before time 0).
long audio_encoded_samples(const std::string& path);

// The file's duration in seconds; -1 when ffprobe cannot read it.
double duration_seconds(const std::string& path);
// Start time of a stream ("v:0", "a:0") or, with none given, of the file.
double start_seconds(const std::string& path, const std::string& stream = "");
// Display rotation of the first video stream ("" when none).
std::string video_rotation(const std::string& path);

// What the ffmpeg program reports while decoding the whole file; empty when
// it decodes cleanly.
std::string decode_errors(const std::string& path);

// Time of the first bright picture (a flash) from `after` seconds on; -1 when there is none.
double flash_seconds(const std::string& path, double after = 0);
// Onset of a beep: where the first silence ending from `after` seconds on
// ends; -1 when none does.
double beep_seconds(const std::string& path, double after = 0);

// Luma plane of the first picture, one byte per pixel.
std::vector<unsigned char> first_picture_luma(const std::string& path);

// The text without line ends and spaces at its end.
std::string trimmed(std::string text);

}  // namespace corvane::test
