// The preset lists and the numbers their entries become.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "presets/output_presets.h"
#include "support/fake_desktop.h"

namespace corvane::presets {
namespace {

using corvane::test::FakeDesktop;
using Entries = std::vector<std::string>;

// The label passed in becomes entry 0 of the video quality, picture size and frame rate lists; the
// other three ignore it. Order matters beyond display: setting.ini keeps an entry's index and not
// its text, so an entry inserted in the middle would make a stored number select a different one.
TEST(PresetLists, EntriesInDisplayOrder) {
  const std::string same = "与源文件相同";
  EXPECT_EQ(preset_entries(PresetList::Format, same), Entries({"MP4 - (H264 AAC) AVC(*.mp4)"}));
  EXPECT_EQ(preset_entries(PresetList::VideoQuality, same),
            Entries({same, "500 kbps", "1000 kbps", "2000 kbps", "3000 kbps", "4000 kbps", "5000 kbps",
                     "6000 kbps", "8000 kbps", "12000 kbps", "16000 kbps", "20000 kbps", "30000 kbps",
                     "40000 kbps", "50000 kbps", "60000 kbps", "70000 kbps", "80000 kbps", "90000 kbps",
                     "100000 kbps"}));
  EXPECT_EQ(preset_entries(PresetList::PictureSize, same),
            Entries({same, "640*480", "720*480", "720*576", "960*540", "1024*768", "1280*720", "1920*1080",
                     "2880*1440", "3840*2160", "480*720", "540*960", "720*1280", "1080*1920"}));
  EXPECT_EQ(preset_entries(PresetList::FrameRate, same),
            Entries({same, "8.0 fps", "10.0 fps", "15.0 fps", "20.0 fps", "23.975 fps", "24.0 fps", "25.0 fps",
                     "29.97 fps", "30.0 fps", "50.0 fps", "60.0 fps"}));
  // Not in ascending order: 44100 Hz stands at index 0, the entry the default choices take, and
  // 32000 Hz at index 3.
  EXPECT_EQ(preset_entries(PresetList::SampleRate, same), Entries({"44100 Hz", "48000 Hz", "22050 Hz", "32000 Hz"}));
  EXPECT_EQ(preset_entries(PresetList::AudioQuality, same),
            Entries({"64 kbps", "96 kbps", "128 kbps", "160 kbps", "192 kbps", "256 kbps", "320 kbps"}));
}

// Each count includes the same-as-source entry where the list has one: video quality has 19 rates
// and that entry, which makes 20.
TEST(PresetLists, CountsKeysAndSameAsSource) {
  struct Expected {
    PresetList list;
    int count;
    const char* key;
    bool same_as_source;
  };
  const Expected expected[] = {
      {PresetList::Format, 1, "format", false},         {PresetList::VideoQuality, 20, "quality", true},
      {PresetList::PictureSize, 14, "size", true},      {PresetList::FrameRate, 12, "framerate", true},
      {PresetList::SampleRate, 4, "samplerate", false}, {PresetList::AudioQuality, 7, "audioquality", false},
  };
  for (const Expected& e : expected) {
    EXPECT_EQ(preset_count(e.list), e.count) << e.key;
    // The stated count and the real list are checked apart, because the range of a stored index is
    // judged by the count while texts are fetched from the list.
    EXPECT_EQ(static_cast<int>(preset_entries(e.list, "").size()), e.count) << e.key;
    // The keys are C strings, so their characters are compared; EXPECT_EQ would compare the
    // addresses.
    EXPECT_STREQ(preset_settings_key(e.list), e.key);
    EXPECT_EQ(has_same_as_source(e.list), e.same_as_source) << e.key;
  }
  // The five written on close, in writing order; format is never written.
  std::vector<std::string> saved;
  // Here audioquality comes before samplerate, the reverse of the table above. Code that pairs
  // values with this array by position has to follow the array's order.
  for (PresetList list : kSavedPresetLists) saved.emplace_back(preset_settings_key(list));
  EXPECT_EQ(saved, Entries({"quality", "size", "framerate", "audioquality", "samplerate"}));
}

// The unit has to follow a space and match in case, otherwise the result is 0. kbps multiplies by
// 1000 after the fraction is read, so "1.5 kbps" gives 1500, while Hz leaves the number as it is.
// 9999999 kbps would be 9999999000, more than an int32_t holds, and is held at INT32_MAX.
TEST(PresetConversions, RateText) {
  struct Case {
    const char* text;
    int32_t expected;
  };
  const Case cases[] = {
      {"500 kbps", 500000},    {"128 kbps", 128000}, {"100000 kbps", 100000000}, {"1.5 kbps", 1500},
      {"44100 Hz", 44100},     {"22050 Hz", 22050},  {"", 0},                    {"0", 0},
      {"500kbps", 0},          {"500 KBPS", 0},      {"44100Hz", 0},             {"fast kbps", 0},
      {"9999999 kbps", INT32_MAX},
  };
  // The quotes make the empty text visible in a failure message.
  for (const Case& c : cases) EXPECT_EQ(rate_text_to_number(c.text), c.expected) << '"' << c.text << '"';
}

TEST(PresetConversions, EveryVideoQualityEntry) {
  const Entries entries = preset_entries(PresetList::VideoQuality, "Same as source");
  EXPECT_EQ(video_bit_rate_from(0, entries[0]), 0);
  // These belong to entries 1 to 19, hence the i - 1 below: entry 1, "500 kbps", meets kbps[0] and
  // must give 500000. A new entry in the list needs its number here too, since the loop runs to
  // the list's size.
  const int32_t kbps[] = {500,   1000,  2000,  3000,  4000,  5000,  6000,  8000,  12000, 16000,
                          20000, 30000, 40000, 50000, 60000, 70000, 80000, 90000, 100000};
  for (int i = 1; i < static_cast<int>(entries.size()); ++i) {
    EXPECT_EQ(video_bit_rate_from(i, entries[i]), kbps[i - 1] * 1000) << entries[i];
  }
  // Index 0 is the source's own rate whatever its text says.
  EXPECT_EQ(video_bit_rate_from(0, "500 kbps"), 0);
  // -1 means that nothing is selected. Its empty text holds no rate, so the result is the same 0
  // as for the source's own rate.
  EXPECT_EQ(video_bit_rate_from(-1, ""), 0);
}

TEST(PresetConversions, EveryPictureSizeEntry) {
  // Collects the messages that a failed split would show. That it is still empty at the end shows
  // that every entry could be split.
  FakeDesktop services;
  const Entries entries = preset_entries(PresetList::PictureSize, "");
  const int32_t sizes[][2] = {{640, 480},   {720, 480},   {720, 576},   {960, 540},  {1024, 768},
                              {1280, 720},  {1920, 1080}, {2880, 1440}, {3840, 2160}, {480, 720},
                              {540, 960},   {720, 1280},  {1080, 1920}};
  // Carries the last size that was split successfully from one call to the next; the caller owns
  // it.
  PictureSizeMemory memory;
  for (int i = 1; i < static_cast<int>(entries.size()); ++i) {
    const PictureSizeChoice choice = picture_size_from(i, entries[i], memory);
    EXPECT_EQ(choice.width, sizes[i - 1][0]) << entries[i];
    EXPECT_EQ(choice.height, sizes[i - 1][1]) << entries[i];
    EXPECT_FALSE(choice.keep_source_size);
  }
  // By now the memory holds 1080 by 1920 from the last entry. Index 0 must still give 0 by 0, so
  // the kept size does not leak into a job that keeps the source's size.
  const PictureSizeChoice same = picture_size_from(0, entries[0], memory);
  EXPECT_TRUE(same.keep_source_size);
  EXPECT_EQ(same.width, 0);
  EXPECT_EQ(same.height, 0);
  EXPECT_TRUE(services.messages.empty());
}

// A swap of the two numbers would give 720 by 480, which is itself an entry of the list, so
// nothing but this check on the order would show it.
TEST(PresetConversions, PortraitSizeIsWidthFirst) {
  PictureSizeMemory memory;
  const PictureSizeChoice choice = picture_size_from(10, "480*720", memory);
  EXPECT_EQ(choice.width, 480);
  EXPECT_EQ(choice.height, 720);
}

// A size that cannot be split gives one message and the size in the memory, and it never turns
// into "keep the source's size".
TEST(PresetConversions, BadSizeTextShowsMessageAndKeepsLastSize) {
  FakeDesktop services;
  PictureSizeMemory memory;
  // Before any good split the kept size is 0 by 0.
  PictureSizeChoice choice = picture_size_from(3, "", memory);
  EXPECT_EQ(choice.width, 0);
  EXPECT_EQ(choice.height, 0);
  EXPECT_FALSE(choice.keep_source_size);
  ASSERT_EQ(services.messages, Entries({"转化失败!"}));

  // Called for its effect on the memory alone: 1280 by 720 is what each bad text below must fall
  // back to.
  picture_size_from(6, "1280*720", memory);
  // Both numbers have to be there: a missing star, a missing width and a missing height each count
  // as a failure, and none of them may overwrite just one half of the kept size.
  for (const char* bad : {"", "1280", "*720", "1280*", "*"}) {
    // Cleared on each round so that the check below proves exactly one message per call.
    services.messages.clear();
    choice = picture_size_from(2, bad, memory);
    EXPECT_EQ(choice.width, 1280) << '"' << bad << '"';
    EXPECT_EQ(choice.height, 720) << '"' << bad << '"';
    EXPECT_FALSE(choice.keep_source_size);
    EXPECT_EQ(services.messages, Entries({"转化失败!"})) << '"' << bad << '"';
  }
  // A list without a selection reads the same way.
  services.messages.clear();
  // -1 is not index 0, so this goes through the split and fails there on the empty text.
  choice = picture_size_from(-1, "", memory);
  EXPECT_EQ(choice.width, 1280);
  EXPECT_EQ(services.messages.size(), 1u);
}

// No index is passed here, unlike for the video rate and the size. Entry 0 gives 0.0 because its
// label matches none of the known texts, which is why a label in any language works.
TEST(PresetConversions, EveryFrameRateEntryByExactText) {
  const Entries entries = preset_entries(PresetList::FrameRate, "Same as source");
  const double rates[] = {8, 10, 15, 20, 23.975, 24, 25, 29.97, 30, 50, 60};
  EXPECT_EQ(frame_rate_from(entries[0]), 0.0);
  for (int i = 1; i < static_cast<int>(entries.size()); ++i) {
    EXPECT_DOUBLE_EQ(frame_rate_from(entries[i]), rates[i - 1]) << entries[i];
  }
  // Near misses of "30.0 fps": the text is matched whole and not parsed, so a missing ".0",
  // another case, a leading space or a missing unit gives 0.0.
  for (const char* other : {"", "30 fps", "30.0 FPS", " 30.0 fps", "30.0"}) {
    EXPECT_EQ(frame_rate_from(other), 0.0) << '"' << other << '"';
  }
}

TEST(PresetConversions, EverySampleRateAndAudioQualityEntry) {
  const Entries rates = preset_entries(PresetList::SampleRate, "");
  // In list order. Neither of these two lists starts with a same-as-source entry, so index i pairs
  // with number i without the shift used above.
  const int32_t hz[] = {44100, 48000, 22050, 32000};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(sample_rate_from(rates[i]), hz[i]) << rates[i];
  EXPECT_EQ(sample_rate_from(""), 0);

  const Entries qualities = preset_entries(PresetList::AudioQuality, "");
  const int32_t kbps[] = {64, 96, 128, 160, 192, 256, 320};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(audio_bit_rate_from(qualities[i]), kbps[i] * 1000) << qualities[i];
  EXPECT_EQ(audio_bit_rate_from(""), 0);
}

// Builds what the windows would pass on with the default entry selected in each list. The braces
// fill PresetChoices by position, with the sample rate before the audio quality; two swapped
// choices would still compile.
PresetChoices default_choices(const std::string& same_as_source) {
  const auto first = [&](PresetList list) {
    return PresetChoice{kDefaultPresetIndex, preset_entries(list, same_as_source)[kDefaultPresetIndex]};
  };
  return {first(PresetList::VideoQuality), first(PresetList::PictureSize), first(PresetList::FrameRate),
          first(PresetList::SampleRate), first(PresetList::AudioQuality)};
}

TEST(JobTargets, DefaultChoicesKeepTheSourceAndEncodeStereoAac) {
  FakeDesktop services;
  PictureSizeMemory memory;
  BatchTargets targets = batch_targets(default_choices("与源文件相同"), memory);
  EXPECT_EQ(targets.video_bit_rate, 0);
  EXPECT_TRUE(targets.keep_source_size);
  EXPECT_EQ(targets.video_width, 0);
  EXPECT_EQ(targets.video_height, 0);
  EXPECT_EQ(targets.frame_rate, 0.0);
  // The audio lists have no same-as-source entry, so the defaults are real numbers: "44100 Hz"
  // gives 44100 and "64 kbps" gives 64000.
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
  // Each choice carries index and text together, and they have to agree: 19 is the last video
  // quality and 10 the first portrait size.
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
  // An unset choice must not count as index 0, or this would be true and the size below 0 by 0.
  EXPECT_FALSE(targets.keep_source_size);
  EXPECT_EQ(targets.video_width, 480);
  EXPECT_EQ(targets.video_height, 720);
  // One message for both batches: the first size splits cleanly, and only the empty text of the
  // second one fails.
  EXPECT_EQ(services.messages, Entries({"转化失败!"}));
}

}  // namespace
}  // namespace corvane::presets
