// The settings the windows keep in setting.ini, and where the files are.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/file_system.h"
#include "presets/output_presets.h"
#include "presets/settings.h"
#include "support/scratch_folder.h"

namespace corvane::presets {
namespace {

using corvane::test::read_bytes;
using corvane::test::ScratchFolder;

TEST(SettingsPaths, BesideTheExecutable) {
  // Resolves links so that two spellings of the same folder compare equal. canonical throws when
  // the path does not exist, so the build must have put setting.ini there before this test runs.
  const std::filesystem::path bin = std::filesystem::canonical(CORVANE_BIN_DIR);
  EXPECT_EQ(std::filesystem::path(settings_path()), std::filesystem::path(platform::executable_folder()) / "setting.ini");
  EXPECT_EQ(std::filesystem::canonical(settings_path()), bin / "setting.ini");

  ScratchFolder folder;
  const std::string settings = folder.write("setting.ini", "[LANGUAGE]\nfile=English.ini\n");
  EXPECT_EQ(language_file_name(settings), "English.ini");
  // Only the name is taken from the settings. The folder is the one beside the executable, even
  // though these settings lie in a scratch folder, and English.ini must exist there or the locale
  // would decide.
  EXPECT_EQ(language_path(settings), platform::executable_folder() + "/languages/English.ini");
}

TEST(SettingsPaths, LanguageComesFromTheLocaleWhenNoneIsNamed) {
  struct Case {
    const char* locale;
    const char* file;
  };
  const Case cases[] = {{"zh_CN.UTF-8", "Chinese.ini"}, {"zh_TW", "Chinese.ini"}, {"ZH", "Chinese.ini"},
                        {"en_GB.UTF-8", "English.ini"}, {"it_IT", "English.ini"}, {"C", "English.ini"},
                        {"", "English.ini"}};
  for (const Case& c : cases) EXPECT_EQ(locale_language_file(c.locale), c.file) << c.locale;

  // No name, a name of a file that is not there, a folder: the locale decides.
  ScratchFolder folder;
  const std::string languages = platform::executable_folder() + "/languages/";
  // LC_ALL overrides the other locale variables, so setting it alone fixes the locale whatever the
  // machine uses.
  const char* old_all = std::getenv("LC_ALL");
  // Copied because setenv may invalidate the text getenv returned. After that old_all is only
  // tested for null.
  const std::string saved = old_all ? old_all : "";
  ::setenv("LC_ALL", "zh_CN.UTF-8", 1);
  // The name "." leads to the languages folder itself, which exists but is no file, so a check for
  // mere existence would not be enough.
  for (const char* content : {"[DIR]\nopen=1\n", "[LANGUAGE]\nfile=Missing.ini\n", "[LANGUAGE]\nfile=.\n"}) {
    EXPECT_EQ(language_path(folder.write("setting.ini", content)), languages + "Chinese.ini") << content;
  }
  ::setenv("LC_ALL", "it_IT.UTF-8", 1);
  // Italian has no language file of its own, so English is used.
  EXPECT_EQ(language_path(folder.write("setting.ini", "")), languages + "English.ini");
  // The environment is shared with later tests in the process, so an unset variable must become
  // unset again and not empty.
  if (old_all) {
    ::setenv("LC_ALL", saved.c_str(), 1);
  } else {
    ::unsetenv("LC_ALL");
  }
}

TEST(Settings, OpenFolderOnlyForExactlyOne) {
  struct Case {
    const char* content;
    bool expected;
  };
  // A missing section or key means true, but a key with an empty value means false. Blanks around
  // the key and value are dropped, and the rest is compared as text, which is why "01" and "1.0"
  // do not count as one.
  const Case cases[] = {
      {"[DIR]\nopen=1\n", true},   {"", true},  {"[DIR]\n", true},          {"[DIR]\nopen = 1 \n", true},
      {"[DIR]\nopen=0\n", false},  {"[DIR]\nopen=yes\n", false},            {"[DIR]\nopen=01\n", false},
      {"[DIR]\nopen=\n", false},   {"[DIR]\nopen=1.0\n", false},
  };
  ScratchFolder folder;
  for (const Case& c : cases) {
    const std::string settings = folder.write("setting.ini", c.content);
    EXPECT_EQ(read_open_folder_when_done(settings), c.expected) << c.content;
  }
  EXPECT_TRUE(read_open_folder_when_done(folder.file("missing.ini")));
}

TEST(Settings, PresetIndexes) {
  ScratchFolder folder;
  // read_preset_index gives back the number as stored, without checking it against the list. Text
  // that is no number and a missing key both give 0.
  const std::string settings =
      folder.write("setting.ini", "[JOIN]\nquality=abc\nsize=99\nframerate=-1\nsamplerate=3\n");
  EXPECT_EQ(read_preset_index("quality", settings), 0);  // selects the first entry
  EXPECT_EQ(read_preset_index("size", settings), 99);    // beyond the list: selects nothing
  EXPECT_GE(read_preset_index("size", settings), preset_count(PresetList::PictureSize));
  EXPECT_EQ(read_preset_index("framerate", settings), -1);
  EXPECT_EQ(read_preset_index("audioquality", settings), 0);
  EXPECT_EQ(read_preset_index("samplerate", settings), 3);
  // Ties the stored index to its meaning: the sample rates have no same-as-source entry, so index
  // 3 is the fourth rate.
  EXPECT_EQ(sample_rate_from(preset_entries(PresetList::SampleRate, "")[3]), 32000);
}

TEST(Settings, PresetSelectionsAtStartUp) {
  ScratchFolder folder;
  // Unlike read_preset_index, read_preset_selection turns an index outside the list into -1. Size
  // 13 is the last of 14 entries and stays, while frame rate 12 is one past the last of 12. Format
  // has one entry, so 1 is already too high.
  const std::string settings = folder.write(
      "setting.ini", "[JOIN]\nformat=1\nquality=abc\nsize=13\nframerate=12\nsamplerate=3\naudioquality=-1\n");
  EXPECT_EQ(read_preset_selection(PresetList::Format, settings), -1);
  EXPECT_EQ(read_preset_selection(PresetList::VideoQuality, settings), 0);
  EXPECT_EQ(read_preset_selection(PresetList::PictureSize, settings), 13);
  EXPECT_EQ(read_preset_selection(PresetList::FrameRate, settings), -1);
  EXPECT_EQ(read_preset_selection(PresetList::SampleRate, settings), 3);
  EXPECT_EQ(read_preset_selection(PresetList::AudioQuality, settings), -1);

  // An empty or missing file selects the first entry of every list.
  const std::string empty = folder.write("empty.ini", "[JOIN]\n");
  for (PresetList list : kAllPresetLists) {
    EXPECT_EQ(read_preset_selection(list, empty), 0);
    EXPECT_EQ(read_preset_selection(list, folder.file("missing.ini")), 0);
  }
  // After a restart the same entry is selected again.
  ASSERT_TRUE(write_preset_selection(PresetList::SampleRate, 2, empty));
  EXPECT_EQ(read_preset_selection(PresetList::SampleRate, empty), 2);
}

TEST(Settings, ClosingWritesFiveKeysAndLeavesFormat) {
  ScratchFolder folder;
  const std::string settings = folder.write("setting.ini", "[LANGUAGE]\nfile=Chinese.ini\n[JOIN]\nformat=2\n");
  // Follows the order of kSavedPresetLists: quality 0, size 10, framerate -1, audioquality 2,
  // samplerate 3. The -1 of a list without a selection is written like any other number.
  const int indexes[] = {0, 10, -1, 2, 3};
  int i = 0;
  for (PresetList list : kSavedPresetLists) ASSERT_TRUE(write_preset_index(preset_settings_key(list), indexes[i++], settings));
  // Compares the whole file, so the other section, the format line and the order of the added keys
  // must all be as expected.
  EXPECT_EQ(read_bytes(settings),
            "[LANGUAGE]\nfile=Chinese.ini\n[JOIN]\nformat=2\nquality=0\nsize=10\nframerate=-1\n"
            "audioquality=2\nsamplerate=3\n");
  EXPECT_EQ(read_preset_index("samplerate", settings), 3);

  // Without format in the file, none appears.
  const std::string fresh = folder.file("fresh.ini");
  // The file does not exist yet; the first write creates it.
  for (PresetList list : kSavedPresetLists) ASSERT_TRUE(write_preset_index(preset_settings_key(list), 0, fresh));
  EXPECT_EQ(read_bytes(fresh).find("format"), std::string::npos);
}

TEST(Settings, OutputFolderAndOpenChoiceRoundTrip) {
  ScratchFolder folder;
  const std::string settings = folder.file("setting.ini");
  // The file is not there yet, which reads as no folder chosen.
  EXPECT_EQ(read_output_folder(settings), "");
  // Blanks and non-ASCII characters must survive the file unchanged.
  ASSERT_TRUE(write_output_folder("/home/用户/视频 输出", settings));
  ASSERT_TRUE(write_open_folder_when_done(false, settings));
  EXPECT_EQ(read_output_folder(settings), "/home/用户/视频 输出");
  EXPECT_FALSE(read_open_folder_when_done(settings));
  ASSERT_TRUE(write_open_folder_when_done(true, settings));
  EXPECT_TRUE(read_open_folder_when_done(settings));

  // A long folder comes back whole, not cut to the 999 characters of a text.
  std::string deep = "/srv";
  while (deep.size() < 4000) deep += "/" + std::string(200, 'd');
  // Twenty rounds of 201 characters after the first 4 make a path of 4024. The folder does not
  // exist, and writing the setting does not require it to.
  ASSERT_TRUE(write_output_folder(deep, settings));
  EXPECT_EQ(read_output_folder(settings), deep);
}

TEST(Settings, FailedWriteIsReported) {
  ScratchFolder folder;
  // A path below a plain file can be neither opened nor created, so the write fails whatever
  // rights the user running the test has.
  const std::string parent_is_file = folder.write("plain", "x") + "/setting.ini";
  EXPECT_FALSE(write_output_folder("/out", parent_is_file));
  EXPECT_FALSE(write_preset_index("quality", 1, parent_is_file));
  // Reading from such a path gives the same empty result as a missing file.
  EXPECT_EQ(read_output_folder(parent_is_file), "");
}

}  // namespace
}  // namespace corvane::presets
