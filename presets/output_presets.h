#pragma once
// The rules that turn a chosen entry of the output options (output_options.h)
// into the Job record's target numbers, and the numbers the command line
// takes from the same entries. Container, codecs and channel count are fixed.
#include <cstdint>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/codec_id.h>
}

#include "engine/run/batch.h"
#include "presets/output_options.h"

namespace corvane::presets {

inline constexpr AVCodecID kVideoCodecId = AV_CODEC_ID_H264;
inline constexpr AVCodecID kAudioCodecId = AV_CODEC_ID_AAC;
inline constexpr int32_t kAudioChannels = 2;

// Shown when a picture size text does not split into width and height.
inline constexpr const char* kSizeSplitFailedMessage = "转化失败!";

// " kbps" (case-sensitive): the number before it times 1000, truncated
// ("500 kbps" is 500000); else " Hz": the integer before it; else 0.
int32_t rate_text_to_number(const std::string& text);

// Bits per second; 0 (the source's own rate) for the same-as-source index 0.
int32_t video_bit_rate_from(int index, const std::string& text);

// The last width and height split in this run (0 by 0 before any). The
// caller keeps one for the run and passes it to every conversion.
struct PictureSizeMemory {
  int32_t width = 0;
  int32_t height = 0;
};

struct PictureSizeChoice {
  int32_t width = 0;
  int32_t height = 0;
  bool keep_source_size = false;
};

// Index 0 keeps the source size (and splits "0*0"). Otherwise the text splits
// at its first "*" into width and height ("480*720" is 480 wide). When either
// part is empty, shows kSizeSplitFailedMessage through the desktop services
// and returns the remembered size; a good split updates memory.
PictureSizeChoice picture_size_from(int index, const std::string& text, PictureSizeMemory& memory);

// The number written in the entry ("23.975 fps" is 23.975) when text is
// exactly one of the list's rate entries; 0 (the source's own rate) otherwise.
double frame_rate_from(const std::string& text);

// Hz ("44100 Hz" is 44100); 0 for anything else.
int32_t sample_rate_from(const std::string& text);

// Bits per second ("128 kbps" is 128000); 0 for anything else.
int32_t audio_bit_rate_from(const std::string& text);

// The numbers of the entries, in list order, as the command line takes them:
// every frame-rate entry's rate, every sample-rate entry's Hz.
std::vector<double> frame_rate_values();
std::vector<int32_t> sample_rate_values();

// What the entry selected when nothing is stored stands for: Hz, and bits per
// second.
int32_t default_sample_rate();
int32_t default_audio_bit_rate();

// One list's current choice: its selected index (-1 for none) and the text of
// that entry (empty for none).
struct PresetChoice {
  int index = -1;
  std::string text;
};

struct PresetChoices {
  PresetChoice video_quality;
  PresetChoice picture_size;
  PresetChoice frame_rate;
  PresetChoice sample_rate;
  PresetChoice audio_quality;
};

// The fixed part of every batch's targets: the codecs and the channel count.
BatchTargets mp4_targets();

// The batch-wide targets from the choices: the fixed ones of mp4_targets, and
// video_bit_rate, video_width, video_height, keep_source_size, frame_rate,
// audio_sample_rate and audio_bit_rate.
BatchTargets batch_targets(const PresetChoices& choices, PictureSizeMemory& memory);

}  // namespace corvane::presets
