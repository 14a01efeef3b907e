#include "presets/output_options.h"

namespace corvane::presets {
namespace {

struct OutputOption {
  PresetList list;
  const char* settings_key;
  bool same_as_source;
  std::vector<std::string> entries;  // after the same-as-source one; the first is the default otherwise
};

// A new entry is added here and nowhere else.
const std::vector<OutputOption>& output_options() {
  static const std::vector<OutputOption> options{
      {PresetList::Format, "format", false, {"MP4 - (H264 AAC) AVC(*.mp4)"}},
      {PresetList::VideoQuality,
       "quality",
       true,
       {"500 kbps", "1000 kbps", "2000 kbps", "3000 kbps", "4000 kbps", "5000 kbps", "6000 kbps", "8000 kbps",
        "12000 kbps", "16000 kbps", "20000 kbps", "30000 kbps", "40000 kbps", "50000 kbps", "60000 kbps",
        "70000 kbps", "80000 kbps", "90000 kbps", "100000 kbps"}},
      // Landscape sizes, then the portrait ones; width first.
      {PresetList::PictureSize,
       "size",
       true,
       {"640*480", "720*480", "720*576", "960*540", "1024*768", "1280*720", "1920*1080", "2880*1440", "3840*2160",
        "480*720", "540*960", "720*1280", "1080*1920"}},
      // The number as written stands for the rate, not the exact NTSC ratio.
      {PresetList::FrameRate,
       "framerate",
       true,
       {"8.0 fps", "10.0 fps", "15.0 fps", "20.0 fps", "23.975 fps", "24.0 fps", "25.0 fps", "29.97 fps",
        "30.0 fps", "50.0 fps", "60.0 fps"}},
      // Not ascending: the default 44100 Hz comes first.
      {PresetList::SampleRate, "samplerate", false, {"44100 Hz", "48000 Hz", "22050 Hz", "32000 Hz"}},
      {PresetList::AudioQuality,
       "audioquality",
       false,
       {"64 kbps", "96 kbps", "128 kbps", "160 kbps", "192 kbps", "256 kbps", "320 kbps"}},
  };
  return options;
}

const OutputOption& output_option(PresetList list) {
  const std::vector<OutputOption>& options = output_options();
  for (const OutputOption& option : options) {
    if (option.list == list) return option;
  }
  return options.front();  // every list has its row
}

}  // namespace

const char* preset_settings_key(PresetList list) { return output_option(list).settings_key; }

bool has_same_as_source(PresetList list) { return output_option(list).same_as_source; }

const std::vector<std::string>& fixed_entries(PresetList list) { return output_option(list).entries; }

std::vector<std::string> preset_entries(PresetList list, const std::string& same_as_source_text) {
  std::vector<std::string> entries;
  if (has_same_as_source(list)) entries.push_back(same_as_source_text);
  const std::vector<std::string>& fixed = fixed_entries(list);
  entries.insert(entries.end(), fixed.begin(), fixed.end());
  return entries;
}

int preset_count(PresetList list) {
  return static_cast<int>(fixed_entries(list).size()) + (has_same_as_source(list) ? 1 : 0);
}

}  // namespace corvane::presets
