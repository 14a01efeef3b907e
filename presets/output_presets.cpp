#include "presets/output_presets.h"

#include <charconv>
#include <climits>
#include <cmath>

#include "platform/desktop_services.h"
#include "platform/integer_text.h"

namespace corvane::presets {
namespace {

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

// The leading decimal integer, clamped to 32 bits; 0 when there is none.
int32_t leading_integer(const std::string& text) {
  return platform::parse_integer<int32_t>(text, platform::kLeadingInteger).value_or(0);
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

double frame_rate_from(const std::string& text) {
  for (const std::string& entry : fixed_entries(PresetList::FrameRate)) {
    if (text == entry) return leading_decimal(entry);
  }
  return 0.0;
}

int32_t sample_rate_from(const std::string& text) { return rate_text_to_number(text); }

int32_t audio_bit_rate_from(const std::string& text) { return rate_text_to_number(text); }

std::vector<double> frame_rate_values() {
  std::vector<double> rates;
  for (const std::string& entry : fixed_entries(PresetList::FrameRate)) rates.push_back(frame_rate_from(entry));
  return rates;
}

std::vector<int32_t> sample_rate_values() {
  std::vector<int32_t> rates;
  for (const std::string& entry : fixed_entries(PresetList::SampleRate)) rates.push_back(sample_rate_from(entry));
  return rates;
}

int32_t default_sample_rate() {
  return sample_rate_from(preset_entries(PresetList::SampleRate, "")[kDefaultPresetIndex]);
}

int32_t default_audio_bit_rate() {
  return audio_bit_rate_from(preset_entries(PresetList::AudioQuality, "")[kDefaultPresetIndex]);
}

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
