#pragma once
// The table of output options: the six preset lists, each with its entries in
// display order, its settings key and whether its first entry stands for the
// source's own value. The window's lists, the command line's accepted values,
// its usage and error texts and the defaults of both are read from it; the
// numbers an entry stands for come from the rules in output_presets.h.
#include <array>
#include <string>
#include <vector>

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

// Key of section JOIN in setting.ini: "format", "quality", "size",
// "framerate", "samplerate", "audioquality".
const char* preset_settings_key(PresetList list);

// True for the lists whose first entry stands for the source's own value
// (video quality, picture size, frame rate).
bool has_same_as_source(PresetList list);

// The entries after the same-as-source one, in display order.
const std::vector<std::string>& fixed_entries(PresetList list);

// The entries in display order; same_as_source_text (the language's
// JIEMIAN/ywjyy) comes first where the list has that entry.
std::vector<std::string> preset_entries(PresetList list, const std::string& same_as_source_text);

// Number of entries, same-as-source included.
int preset_count(PresetList list);

}  // namespace corvane::presets
