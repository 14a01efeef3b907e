/*
 * Holds the preset lists and turns the chosen entries into the numbers of a batch's targets. The
 * numbers are taken from the entry's displayed text, so changing a text can change the target too;
 * the index matters only for video quality and picture size, where 0 means the source's own value.
 * batch_targets ties it together: it starts from mp4_targets and fills in one choice after
 * another. The only state that lasts between calls is the caller's PictureSizeMemory, which
 * supplies the size when a text can't be split.
 */
#include "presets/output_presets.h"

#include <charconv>
#include <climits>
#include <cmath>

#include "platform/desktop_services.h"

namespace corvane::presets {
namespace {

const std::vector<std::string> kFormats{"MP4 - (H264 AAC) AVC(*.mp4)"};

// A choice is saved as its position in the list, so inserting or reordering entries changes what
// an existing settings file selects. The same-as-source entry goes in front, which makes "500
// kbps" index 1.
const std::vector<std::string> kVideoQualities{
    "500 kbps",   "1000 kbps",  "2000 kbps",  "3000 kbps",  "4000 kbps",  "5000 kbps",  "6000 kbps",
    "8000 kbps",  "12000 kbps", "16000 kbps", "20000 kbps", "30000 kbps", "40000 kbps", "50000 kbps",
    "60000 kbps", "70000 kbps", "80000 kbps", "90000 kbps", "100000 kbps"};

// Landscape sizes, then the portrait ones; width first.
const std::vector<std::string> kPictureSizes{"640*480",   "720*480",   "720*576",  "960*540",  "1024*768",
                                             "1280*720",  "1920*1080", "2880*1440", "3840*2160", "480*720",
                                             "540*960",   "720*1280",  "1080*1920"};

struct FrameRateEntry {
  const char* text;
  double value;  // the number as written, not the exact NTSC ratio
};
// Each text is both what the list shows and what frame_rate_from looks up, so the pair must stay
// together.
const std::vector<FrameRateEntry> kFrameRates{
    {"8.0 fps", 8.0},   {"10.0 fps", 10.0}, {"15.0 fps", 15.0},  {"20.0 fps", 20.0},
    {"23.975 fps", 23.975}, {"24.0 fps", 24.0}, {"25.0 fps", 25.0}, {"29.97 fps", 29.97},
    {"30.0 fps", 30.0}, {"50.0 fps", 50.0}, {"60.0 fps", 60.0}};

// Not ascending: the default 44100 Hz comes first.
const std::vector<std::string> kSampleRates{"44100 Hz", "48000 Hz", "22050 Hz", "32000 Hz"};

const std::vector<std::string> kAudioQualities{"64 kbps",  "96 kbps",  "128 kbps", "160 kbps",
                                               "192 kbps", "256 kbps", "320 kbps"};

std::vector<std::string> frame_rate_texts() {
  std::vector<std::string> texts;
  for (const FrameRateEntry& entry : kFrameRates) texts.emplace_back(entry.text);
  return texts;
}

// Entries without the same-as-source one.
std::vector<std::string> fixed_entries(PresetList list) {
  switch (list) {
    case PresetList::Format: return kFormats;
    case PresetList::VideoQuality: return kVideoQualities;
    case PresetList::PictureSize: return kPictureSizes;
    case PresetList::FrameRate: return frame_rate_texts();
    case PresetList::SampleRate: return kSampleRates;
    case PresetList::AudioQuality: return kAudioQualities;
  }
  // Reached only when list holds none of the named values.
  return {};
}

// Gives text.size() for blank or empty text, so callers must check the bound before they read a
// character.
std::size_t skip_blanks(const std::string& text) {
  const auto pos = text.find_first_not_of(" \t\r\n\v\f");
  return pos == std::string::npos ? text.size() : pos;
}

// The leading decimal number (a fraction allowed), 0 when there is none;
// independent of the process locale.
double leading_decimal(const std::string& text) {
  std::size_t pos = skip_blanks(text);
  // std::from_chars accepts a leading minus but not a plus, so the plus is stepped over here.
  if (pos < text.size() && text[pos] == '+') ++pos;
  double value = 0;
  const auto result = std::from_chars(text.data() + pos, text.data() + text.size(), value);
  // Text after the number is ignored; a number out of double's range counts as 0, like a missing
  // one.
  return result.ec == std::errc() ? value : 0.0;
}

// The leading decimal integer, read up to the first non-digit; 0 when there
// is none; clamped to the 32-bit range.
int32_t leading_integer(const std::string& text) {
  std::size_t pos = skip_blanks(text);
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
  int64_t number = 0;
  for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
    number = number * 10 + (text[pos] - '0');
    // Stopping at the first value above INT32_MAX keeps the 64-bit number from overflowing however
    // many digits follow. The sign is applied afterwards, so "-2147483648" still comes out
    // exactly.
    if (number > INT32_MAX) break;
  }
  if (negative) number = -number;
  if (number > INT32_MAX) return INT32_MAX;
  if (number < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(number);
}

// The range is checked before the cast because converting a double that doesn't fit in int32_t is
// undefined. NaN and the infinities give 0, other values too large or too small give the nearest
// limit, and the rest lose their fraction.
int32_t truncate_to_int32(double value) {
  if (!std::isfinite(value)) return 0;
  if (value >= static_cast<double>(INT32_MAX)) return INT32_MAX;
  if (value <= static_cast<double>(INT32_MIN)) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace

const char* preset_settings_key(PresetList list) {
  switch (list) {
    case PresetList::Format: return "format";
    case PresetList::VideoQuality: return "quality";
    case PresetList::PictureSize: return "size";
    case PresetList::FrameRate: return "framerate";
    case PresetList::SampleRate: return "samplerate";
    case PresetList::AudioQuality: return "audioquality";
  }
  return "";
}

bool has_same_as_source(PresetList list) {
  return list == PresetList::VideoQuality || list == PresetList::PictureSize || list == PresetList::FrameRate;
}

std::vector<std::string> preset_entries(PresetList list, const std::string& same_as_source_text) {
  std::vector<std::string> entries;
  if (has_same_as_source(list)) entries.push_back(same_as_source_text);
  const std::vector<std::string> fixed = fixed_entries(list);
  entries.insert(entries.end(), fixed.begin(), fixed.end());
  return entries;
}

// Must agree with preset_entries, because read_preset_selection uses it as the bound for a saved
// index. Video quality has 19 fixed entries plus same-as-source, so 20, with valid indexes 0 to
// 19.
int preset_count(PresetList list) {
  return static_cast<int>(fixed_entries(list).size()) + (has_same_as_source(list) ? 1 : 0);
}

int32_t rate_text_to_number(const std::string& text) {
  const auto kbps = text.find(" kbps");
  // " kbps" is looked for first, so it decides when a text holds both units. "128 kbps" leaves
  // "128", which becomes 128000.
  if (kbps != std::string::npos) return truncate_to_int32(leading_decimal(text.substr(0, kbps)) * 1000.0);
  const auto hz = text.find(" Hz");
  if (hz != std::string::npos) return leading_integer(text.substr(0, hz));
  return 0;
}

int32_t video_bit_rate_from(int index, const std::string& text) {
  // The entry at index 0 shows a text from the language file, which could contain anything, so "0"
  // is parsed in its place. It has no unit and therefore gives 0.
  return rate_text_to_number(index == 0 ? std::string("0") : text);
}

PictureSizeChoice picture_size_from(int index, const std::string& text, PictureSizeMemory& memory) {
  PictureSizeChoice choice;
  choice.keep_source_size = index == 0;
  // "0*0" goes through the normal split, so choosing the source size also resets memory to 0 by 0.
  const std::string size_text = choice.keep_source_size ? std::string("0*0") : text;
  const auto star = size_text.find('*');
  // Only empty parts are refused, not parts without digits, which read as 0. An index of -1 with
  // empty text ends up here as well and shows the message.
  if (star == std::string::npos || star == 0 || star + 1 == size_text.size()) {
    platform::desktop_services().message_box(kSizeSplitFailedMessage);
  } else {
    memory.width = leading_integer(size_text.substr(0, star));
    memory.height = leading_integer(size_text.substr(star + 1));
  }
  // Copied from memory on both paths: the new size after a good split, the previous one after a
  // failed split.
  choice.width = memory.width;
  choice.height = memory.height;
  return choice;
}

// The comparison is exact, so the same-as-source text in whatever language, or an empty text,
// matches no entry and gives 0.
double frame_rate_from(const std::string& text) {
  for (const FrameRateEntry& entry : kFrameRates) {
    if (text == entry.text) return entry.value;
  }
  return 0.0;
}

int32_t sample_rate_from(const std::string& text) { return rate_text_to_number(text); }

int32_t audio_bit_rate_from(const std::string& text) { return rate_text_to_number(text); }

// The other fields keep the defaults that BatchTargets gives them.
BatchTargets mp4_targets() {
  BatchTargets targets;
  targets.video_codec_id = kVideoCodecId;
  targets.audio_codec_id = kAudioCodecId;
  targets.audio_channels = kAudioChannels;
  return targets;
}

// Can show a message box and change memory, both through picture_size_from.
BatchTargets batch_targets(const PresetChoices& choices, PictureSizeMemory& memory) {
  BatchTargets targets = mp4_targets();
  targets.video_bit_rate = video_bit_rate_from(choices.video_quality.index, choices.video_quality.text);
  const PictureSizeChoice size = picture_size_from(choices.picture_size.index, choices.picture_size.text, memory);
  targets.video_width = size.width;
  targets.video_height = size.height;
  targets.keep_source_size = size.keep_source_size;
  targets.frame_rate = frame_rate_from(choices.frame_rate.text);
  targets.audio_sample_rate = sample_rate_from(choices.sample_rate.text);
  targets.audio_bit_rate = audio_bit_rate_from(choices.audio_quality.text);
  return targets;
}

}  // namespace corvane::presets
