// The preset lists and the numbers their entries become.
#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/output/encoder_params.h"
#include "presets/output_presets.h"
#include "support/fake_desktop.h"

namespace corvane::presets {
namespace {

using corvane::test::FakeDesktop;
using Entries = std::vector<std::string>;

// Each list's entries after the same-as-source one, in display order, with
// the number each becomes (bits per second, frames per second, Hz).
struct ListCase {
  PresetList list;
  std::vector<std::pair<std::string, double>> entries;
  // Gets the index in the full list, the same-as-source entry counted, as well as the text,
  // because the video bit rate depends on both.
  double (*number)(int index, const std::string& text);  // nullptr: the entries stand for no number
};

// The same-as-source entry is left out of these rows; the tests put it in front where
// has_same_as_source says so. Picture sizes are in kSizeCases, since each of them becomes two
// numbers.
const ListCase kListCases[] = {
    {PresetList::Format, {{"MP4 - (H264 AAC) AVC(*.mp4)", 0}}, nullptr},
    {PresetList::VideoQuality,
     {{"500 kbps", 500000},     {"1000 kbps", 1000000},   {"2000 kbps", 2000000},   {"3000 kbps", 3000000},
      {"4000 kbps", 4000000},   {"5000 kbps", 5000000},   {"6000 kbps", 6000000},   {"8000 kbps", 8000000},
      {"12000 kbps", 12000000}, {"16000 kbps", 16000000}, {"20000 kbps", 20000000}, {"30000 kbps", 30000000},
      {"40000 kbps", 40000000}, {"50000 kbps", 50000000}, {"60000 kbps", 60000000}, {"70000 kbps", 70000000},
      {"80000 kbps", 80000000}, {"90000 kbps", 90000000}, {"100000 kbps", 100000000}},
     [](int index, const std::string& text) -> double { return video_bit_rate_from(index, text); }},
    // Compared exactly: the command line takes these numbers as they are.
    {PresetList::FrameRate,
     {{"8.0 fps", 8}, {"10.0 fps", 10}, {"15.0 fps", 15}, {"20.0 fps", 20}, {"23.975 fps", 23.975}, {"24.0 fps", 24},
      {"25.0 fps", 25}, {"29.97 fps", 29.97}, {"30.0 fps", 30}, {"50.0 fps", 50}, {"60.0 fps", 60}},
     [](int, const std::string& text) { return frame_rate_from(text); }},
    {PresetList::SampleRate,
     {{"44100 Hz", 44100}, {"48000 Hz", 48000}, {"22050 Hz", 22050}, {"32000 Hz", 32000}},
     [](int, const std::string& text) -> double { return sample_rate_from(text); }},
    {PresetList::AudioQuality,
     {{"64 kbps", 64000}, {"96 kbps", 96000}, {"128 kbps", 128000}, {"160 kbps", 160000}, {"192 kbps", 192000},
      {"256 kbps", 256000}, {"320 kbps", 320000}},
     [](int, const std::string& text) -> double { return audio_bit_rate_from(text); }},
};

// Picture size entries after the same-as-source one: landscape, then portrait.
struct SizeCase {
  const char* text;
  int32_t width;
  int32_t height;
};
const SizeCase kSizeCases[] = {{"640*480", 640, 480},     {"720*480", 720, 480},     {"720*576", 720, 576},
                               {"960*540", 960, 540},     {"1024*768", 1024, 768},   {"1280*720", 1280, 720},
                               {"1920*1080", 1920, 1080}, {"2880*1440", 2880, 1440}, {"3840*2160", 3840, 2160},
                               {"480*720", 480, 720},     {"540*960", 540, 960},     {"720*1280", 720, 1280},
                               {"1080*1920", 1080, 1920}};

const ListCase& list_case(PresetList list) {
  for (const ListCase& c : kListCases) {
    if (c.list == list) return c;
  }
  // Reached for PictureSize, which has no row in kListCases.
  throw std::logic_error("no case for the list");
}

TEST(PresetLists, EveryEntryInDisplayOrderAndWhatItBecomes) {
  const std::string same = "与源文件相同";
  for (const ListCase& c : kListCases) {
    // Shifts the table's positions to list indexes. "500 kbps" is row 0 but list index 1, and
    // passing 0 would give 0, the source's own rate. The sample rates have no such entry, so
    // "44100 Hz" stays at index 0.
    const int first = has_same_as_source(c.list) ? 1 : 0;
    // Makes a list of one copy of the text, or an empty list when first is 0.
    Entries expected(first, same);
    for (const auto& entry : c.entries) expected.push_back(entry.first);
    const Entries entries = preset_entries(c.list, same);
    EXPECT_EQ(entries, expected) << preset_settings_key(c.list);
    if (!c.number) continue;
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
      EXPECT_EQ(c.number(first + static_cast<int>(i), c.entries[i].first), c.entries[i].second) << c.entries[i].first;
    }
  }

  FakeDesktop services;
  Entries sizes{same};
  for (const SizeCase& c : kSizeCases) sizes.emplace_back(c.text);
  EXPECT_EQ(preset_entries(PresetList::PictureSize, same), sizes);
  // Shared by all the calls below, so each good size replaces the one before it.
  PictureSizeMemory memory;
  for (int i = 1; i < static_cast<int>(sizes.size()); ++i) {
    // Index i belongs to kSizeCases[i - 1], because sizes starts with the same-as-source entry.
    const PictureSizeChoice choice = picture_size_from(i, sizes[i], memory);
    EXPECT_EQ(choice.width, kSizeCases[i - 1].width) << sizes[i];
    EXPECT_EQ(choice.height, kSizeCases[i - 1].height) << sizes[i];
    EXPECT_FALSE(choice.keep_source_size);
  }
  // Asked last on purpose: the memory holds 1080 by 1920 by now, so zeros here show that index 0
  // does not fall back on the remembered size.
  const PictureSizeChoice same_size = picture_size_from(0, sizes[0], memory);
  EXPECT_TRUE(same_size.keep_source_size);
  EXPECT_EQ(same_size.width, 0);
  EXPECT_EQ(same_size.height, 0);
  // A size text that could not be split would have left a message here.
  EXPECT_TRUE(services.messages.empty());
}

// The command line accepts and defaults to what the window's entries stand for.
TEST(PresetLists, CommandLineNumbersAreTheEntries) {
  // The expected values come from the table that also checks the window's entries, so a rate added
  // on one side alone makes a test fail.
  std::vector<double> frame_rates;
  for (const auto& entry : list_case(PresetList::FrameRate).entries) frame_rates.push_back(entry.second);
  EXPECT_EQ(frame_rate_values(), frame_rates);
  std::vector<int32_t> sample_rates;
  for (const auto& entry : list_case(PresetList::SampleRate).entries) {
    sample_rates.push_back(static_cast<int32_t>(entry.second));
  }
  EXPECT_EQ(sample_rate_values(), sample_rates);
  // Both defaults are the first entries of their lists, "44100 Hz" and "64 kbps", which is also
  // what default_choices selects.
  EXPECT_EQ(default_sample_rate(), 44100);
  EXPECT_EQ(default_audio_bit_rate(), 64000);
}

// The encoder keeps its own time base for each chosen rate: a rate added to
// the list needs its time base there too.
TEST(PresetLists, EveryFrameRateHasAnEncoderTimeBase) {
  for (double rate : frame_rate_values()) {
    AVRational time_base{0, 1};
    // The rate is looked up as a double, so the encoder's table has to hold the very number the
    // list gives, such as 23.975 or 29.97.
    EXPECT_TRUE(table_time_base(rate, time_base)) << rate;
  }
}

TEST(PresetLists, CountsKeysAndSameAsSource) {
  struct Expected {
    PresetList list;
    int count;
    const char* key;
    bool same_as_source;
  };
  // Counts include the same-as-source entry: 19 bit rates make 20, 13 sizes make 14 and 11 frame
  // rates make 12. A valid index ends one below the count.
  const Expected expected[] = {
      {PresetList::Format, 1, "format", false},         {PresetList::VideoQuality, 20, "quality", true},
      {PresetList::PictureSize, 14, "size", true},      {PresetList::FrameRate, 12, "framerate", true},
      {PresetList::SampleRate, 4, "samplerate", false}, {PresetList::AudioQuality, 7, "audioquality", false},
  };
  for (const Expected& e : expected) {
    EXPECT_EQ(preset_count(e.list), e.count) << e.key;
    // The entry for the source is there whatever text is passed for it, so the size of the list
    // does not depend on that text.
    EXPECT_EQ(static_cast<int>(preset_entries(e.list, "").size()), e.count) << e.key;
    EXPECT_STREQ(preset_settings_key(e.list), e.key);
    EXPECT_EQ(has_same_as_source(e.list), e.same_as_source) << e.key;
  }
  // The five written on close, in writing order; format is never written.
  std::vector<std::string> saved;
  // This order decides the order of new keys in the settings file. Audio quality comes before
  // sample rate here, the reverse of their order in PresetChoices.
  for (PresetList list : kSavedPresetLists) saved.emplace_back(preset_settings_key(list));
  EXPECT_EQ(saved, Entries({"quality", "size", "framerate", "audioquality", "samplerate"}));
}

TEST(PresetConversions, RateText) {
  struct Case {
    const char* text;
    int32_t expected;
  };
  // A number before " kbps" may have a fraction and is multiplied by 1000, so "1.5 kbps" gives
  // 1500. The blank and the exact case of the unit are required, otherwise the result is 0.
  // "9999999 kbps" would be 9999999000, which is past 32 bits and is clamped to INT32_MAX.
  const Case cases[] = {
      {"500 kbps", 500000},    {"128 kbps", 128000}, {"100000 kbps", 100000000}, {"1.5 kbps", 1500},
      {"44100 Hz", 44100},     {"22050 Hz", 22050},  {"", 0},                    {"0", 0},
      {"500kbps", 0},          {"500 KBPS", 0},      {"44100Hz", 0},             {"fast kbps", 0},
      {"9999999 kbps", INT32_MAX},
      // The integer before " Hz": blanks and a sign may come first, it ends at the first non-digit.
      {" 44100 Hz", 44100},    {"+5 Hz", 5},         {"-5 Hz", -5},             {"- 5 Hz", 0},
      {"441x00 Hz", 441},      {" Hz", 0},           {"99999999999 Hz", INT32_MAX},
      {"-99999999999 Hz", INT32_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(rate_text_to_number(c.text), c.expected) << '"' << c.text << '"';
}

// Index 0 and texts that are no entry stand for the source's own value, or 0.
TEST(PresetConversions, SameAsSourceAndTextsOutsideTheLists) {
  EXPECT_EQ(video_bit_rate_from(0, "Same as source"), 0);
  // Index 0 is the source's own rate whatever its text says.
  EXPECT_EQ(video_bit_rate_from(0, "500 kbps"), 0);
  // Index -1 means that nothing is selected.
  EXPECT_EQ(video_bit_rate_from(-1, ""), 0);

  EXPECT_EQ(frame_rate_from("Same as source"), 0.0);
  // Frame rates are matched as whole entries and not parsed: a missing ".0", another case, a
  // leading blank or a missing unit gives 0. Rate texts in Hz are more lenient and take leading
  // blanks.
  for (const char* other : {"", "30 fps", "30.0 FPS", " 30.0 fps", "30.0"}) {
    EXPECT_EQ(frame_rate_from(other), 0.0) << '"' << other << '"';
  }

  EXPECT_EQ(sample_rate_from(""), 0);
  EXPECT_EQ(audio_bit_rate_from(""), 0);
}

// Each side is read as a leading integer: blanks and a sign may come first,
// reading stops at the first non-digit, and it is clamped to 32 bits.
TEST(PresetConversions, SizeSidesAreLeadingIntegers) {
  FakeDesktop services;
  // A text counts as split when something stands on both sides of the star, even if it is no
  // number. "a*b" therefore gives 0 by 0 without a message. In "- 1*1.9" the blank after the sign
  // ends the first number at 0, and the point ends the second at 1.
  const SizeCase cases[] = {{" 640* 480", 640, 480}, {"+640*-480", 640, -480},
                            {"640px*480 (SD)", 640, 480}, {"99999999999*-99999999999", INT32_MAX, INT32_MIN},
                            {"a*b", 0, 0},  {"- 1*1.9", 0, 1}};
  for (const SizeCase& c : cases) {
    // Starts at 7 by 7 so that a side of 0 must come from the text and cannot be the remembered
    // size.
    PictureSizeMemory memory{7, 7};
    const PictureSizeChoice choice = picture_size_from(1, c.text, memory);
    EXPECT_EQ(choice.width, c.width) << '"' << c.text << '"';
    EXPECT_EQ(choice.height, c.height) << '"' << c.text << '"';
  }
  EXPECT_TRUE(services.messages.empty());
}

TEST(PresetConversions, PortraitSizeIsWidthFirst) {
  PictureSizeMemory memory;
  // Index 10 is the first portrait entry: the same-as-source entry is 0 and the nine landscape
  // sizes take 1 to 9.
  const PictureSizeChoice choice = picture_size_from(10, "480*720", memory);
  EXPECT_EQ(choice.width, 480);
  EXPECT_EQ(choice.height, 720);
}

TEST(PresetConversions, BadSizeTextShowsMessageAndKeepsLastSize) {
  FakeDesktop services;
  PictureSizeMemory memory;
  // Before any good split the kept size is 0 by 0.
  PictureSizeChoice choice = picture_size_from(3, "", memory);
  EXPECT_EQ(choice.width, 0);
  EXPECT_EQ(choice.height, 0);
  // Falling back on the remembered size is not the same as keeping the source's size, even while
  // that size is 0 by 0.
  EXPECT_FALSE(choice.keep_source_size);
  ASSERT_EQ(services.messages, Entries({"转化失败!"}));

  // Called only for its effect on memory, which now holds 1280 by 720.
  picture_size_from(6, "1280*720", memory);
  // Each of these lacks the star or the text on one side of it. A half-read size such as "1280*"
  // must not change either remembered side, or the next round would see it.
  for (const char* bad : {"", "1280", "*720", "1280*", "*"}) {
    // Emptied each round, so the check below proves exactly one message per bad text.
    services.messages.clear();
    choice = picture_size_from(2, bad, memory);
    EXPECT_EQ(choice.width, 1280) << '"' << bad << '"';
    EXPECT_EQ(choice.height, 720) << '"' << bad << '"';
    EXPECT_FALSE(choice.keep_source_size);
    EXPECT_EQ(services.messages, Entries({"转化失败!"})) << '"' << bad << '"';
  }
  // A list without a selection reads the same way.
  services.messages.clear();
  // No selection is treated as a bad text and not as same as source: the remembered width comes
  // back and the message is shown.
  choice = picture_size_from(-1, "", memory);
  EXPECT_EQ(choice.width, 1280);
  EXPECT_EQ(services.messages.size(), 1u);
}

// Builds the choices of a window nobody has touched. Each holds both the index and the text of the
// default entry, since the conversions use one or the other.
PresetChoices default_choices(const std::string& same_as_source) {
  const auto first = [&](PresetList list) {
    return PresetChoice{kDefaultPresetIndex, preset_entries(list, same_as_source)[kDefaultPresetIndex]};
  };
  // The values are matched to fields by position: video quality, picture size, frame rate, sample
  // rate, audio quality. The two audio choices have the same type, so swapping them would still
  // compile.
  return {first(PresetList::VideoQuality), first(PresetList::PictureSize), first(PresetList::FrameRate),
          first(PresetList::SampleRate), first(PresetList::AudioQuality)};
}

TEST(JobTargets, DefaultChoicesKeepTheSourceAndEncodeStereoAac) {
  FakeDesktop services;
  PictureSizeMemory memory;
  // The three video lists begin with the same-as-source entry and give zeros. The two audio lists
  // have none, so their first entries give real numbers.
  BatchTargets targets = batch_targets(default_choices("与源文件相同"), memory);
  EXPECT_EQ(targets.video_bit_rate, 0);
  EXPECT_TRUE(targets.keep_source_size);
  EXPECT_EQ(targets.video_width, 0);
  EXPECT_EQ(targets.video_height, 0);
  EXPECT_EQ(targets.frame_rate, 0.0);
  EXPECT_EQ(targets.audio_sample_rate, 44100);
  EXPECT_EQ(targets.audio_bit_rate, 64000);
  EXPECT_EQ(targets.audio_channels, 2);
  EXPECT_EQ(targets.video_codec_id, 27);
  EXPECT_EQ(targets.audio_codec_id, 0x15002);
  EXPECT_TRUE(services.messages.empty());
}

TEST(JobTargets, ChosenEntries) {
  FakeDesktop services;
  PictureSizeMemory memory;
  // Indexes and texts must belong together as in the real lists. The video rate is at 19 and the
  // frame rate at 5 because same as source takes 0, while "32000 Hz" is at 3 in a list without
  // that entry.
  const PresetChoices choices{{19, "100000 kbps"}, {10, "480*720"}, {5, "23.975 fps"}, {3, "32000 Hz"},
                              {2, "128 kbps"}};
  BatchTargets targets = batch_targets(choices, memory);
  EXPECT_EQ(targets.video_bit_rate, 100000000);
  EXPECT_FALSE(targets.keep_source_size);
  EXPECT_EQ(targets.video_width, 480);
  EXPECT_EQ(targets.video_height, 720);
  EXPECT_DOUBLE_EQ(targets.frame_rate, 23.975);
  EXPECT_EQ(targets.audio_sample_rate, 32000);
  EXPECT_EQ(targets.audio_bit_rate, 128000);

  // Lists without a selection: zeros, and the size of the previous batch.
  targets = batch_targets(PresetChoices{}, memory);
  EXPECT_EQ(targets.video_bit_rate, 0);
  EXPECT_EQ(targets.frame_rate, 0.0);
  EXPECT_EQ(targets.audio_sample_rate, 0);
  EXPECT_EQ(targets.audio_bit_rate, 0);
  // The size comes from memory, which the first batch left at 480 by 720. With a fresh
  // PictureSizeMemory it would be 0 by 0.
  EXPECT_FALSE(targets.keep_source_size);
  EXPECT_EQ(targets.video_width, 480);
  EXPECT_EQ(targets.video_height, 720);
  // The one message is from the second batch, whose size text could not be split; the rates fall
  // to 0 silently.
  EXPECT_EQ(services.messages, Entries({"转化失败!"}));
}

}  // namespace
}  // namespace corvane::presets
