#pragma once
// The output options: the six preset lists (entries in display order, the
// settings key that remembers each choice) and the rules that turn a chosen
// entry into the Job record's target numbers. Container, codecs and channel
// count are fixed.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/codec_id.h>
}

#include "engine/run/batch.h"

namespace corvane::presets {

enum class PresetList { Format, VideoQuality, PictureSize, FrameRate, SampleRate, AudioQuality };

// Every list, in the order the panel fills them.
inline constexpr std::array<PresetList, 6> kAllPresetLists{
    PresetList::Format,     PresetList::VideoQuality, PresetList::PictureSize,
    PresetList::FrameRate,  PresetList::SampleRate,   PresetList::AudioQuality};

// The lists whose choice is written when the main window closes, in writing
// order. The format list is only read.
inline constexpr std::array<PresetList, 5> kSavedPresetLists{
    PresetList::VideoQuality, PresetList::PictureSize, PresetList::FrameRate,
    PresetList::AudioQuality, PresetList::SampleRate};

// Index selected when nothing is stored.
inline constexpr int kDefaultPresetIndex = 0;

inline constexpr AVCodecID kVideoCodecId = AV_CODEC_ID_H264;
inline constexpr AVCodecID kAudioCodecId = AV_CODEC_ID_AAC;
inline constexpr int32_t kAudioChannels = 2;

// Shown when a picture size text does not split into width and height.
inline constexpr const char* kSizeSplitFailedMessage = "转化失败!";

// Key of section JOIN in setting.ini: "format", "quality", "size",
// "framerate", "samplerate", "audioquality".
const char* preset_settings_key(PresetList list);

// True for the lists whose first entry stands for the source's own value
// (video quality, picture size, frame rate).
bool has_same_as_source(PresetList list);

// The entries in display order; same_as_source_text (the language's
// JIEMIAN/ywjyy) comes first where the list has that entry.
std::vector<std::string> preset_entries(PresetList list, const std::string& same_as_source_text);

// Number of entries, same-as-source included.
int preset_count(PresetList list);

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
