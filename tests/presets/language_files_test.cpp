// The language files and default settings the build lays beside the program.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/ini_file.h"
#include "presets/settings.h"
#include "presets/text_keys.h"

namespace corvane::presets {
namespace {

const std::string kBin = CORVANE_BIN_DIR;

TEST(LanguageFiles, BothHoldEveryKey) {
  for (const char* name : {"Chinese.ini", "English.ini"}) {
    const std::string file = kBin + "/languages/" + name;
    ASSERT_TRUE(std::filesystem::is_regular_file(file)) << file;
    for (const TextKey& key : text_keys::kAll) {
      EXPECT_NE(read_language_text(key, file), "") << name << " lacks " << key.section << "/" << key.key;
    }
  }
}

// Every text of the English file is English: the time left, the speed and the
// end-of-batch notice included.
TEST(LanguageFiles, EnglishHasNoChineseText) {
  const std::string file = kBin + "/languages/English.ini";
  for (const TextKey& key : text_keys::kAll) {
    const std::string text = read_language_text(key, file);
    // English needs nothing beyond ASCII; Chinese characters would.
    for (unsigned char c : text) EXPECT_LT(c, 0x80) << key.section << "/" << key.key << ": " << text;
  }
}

TEST(LanguageFiles, TextsNeedingSpacesKeepThem) {
  // The add-failure message is wj + file name + " " + wx.
  EXPECT_EQ(read_language_text(text_keys::kAddFailedBeforeName, kBin + "/languages/English.ini"), "Cannot add ");
}

TEST(LanguageFiles, SettingsFileIsThereAndNamesAShippedLanguage) {
  const std::string settings = kBin + "/setting.ini";
  ASSERT_TRUE(std::filesystem::is_regular_file(settings));
  const std::string language = language_file_name(settings);
  ASSERT_NE(language, "");
  EXPECT_TRUE(std::filesystem::is_regular_file(kBin + "/languages/" + language));
}

TEST(LanguageFiles, DefaultSettingsNameChineseAndOpenTheFolder) {
  const std::string defaults = std::string(CORVANE_SOURCE_DIR) + "/languages/defaults/setting.ini";
  EXPECT_EQ(language_file_name(defaults), "Chinese.ini");
  EXPECT_EQ(platform::ini_read_string(defaults, "DIR", "open", ""), "1");
  EXPECT_EQ(read_output_folder(defaults), "");
  EXPECT_EQ(platform::ini_read_string(defaults, "PATH", "name", "<none>"), "<none>");
}

}  // namespace
}  // namespace corvane::presets
