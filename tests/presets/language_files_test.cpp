// The language files and default settings the build lays beside the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ini_file.h"
#include "presets/settings.h"
#include "presets/text_keys.h"

namespace corvane::presets {
namespace {

const std::string kBin = CORVANE_BIN_DIR;

// Every shipped language, with the locale names that pick it.
struct Language {
  const char* file;
  const char* locale_key;  // APPLICATION locale: Qt's own texts
  std::vector<const char*> locales;
};

const std::vector<Language>& languages() {
  static const std::vector<Language> all = {
      {"English.ini", "en", {"en_US.UTF-8", "en_GB", "C", "POSIX", "", "it_IT.UTF-8", "kok_IN", "rue_UA", "dee"}},
      {"Chinese.ini", "zh_CN", {"zh_CN.UTF-8", "zh_TW", "ZH", "zh-Hans"}},
      {"Japanese.ini", "ja", {"ja_JP.UTF-8", "ja"}},
      {"Korean.ini", "ko", {"ko_KR.UTF-8", "ko_KR.eucKR"}},
      {"German.ini", "de", {"de_DE.UTF-8", "de_AT", "de_CH.utf8", "de_DE@euro", "DE"}},
      {"French.ini", "fr", {"fr_FR.UTF-8", "fr_CA", "fr_BE@euro"}},
      {"Spanish.ini", "es", {"es_ES.UTF-8", "es_MX", "es-419"}},
      {"Russian.ini", "ru", {"ru_RU.UTF-8", "ru_UA"}},
      {"BrazilianPortuguese.ini", "pt_BR", {"pt_BR.UTF-8", "pt", "pt_PT.UTF-8"}},
  };
  return all;
}

std::string shipped(const char* name) { return kBin + "/languages/" + name; }

// The %1, %2 ... markers of a text, sorted (word order differs between languages).
std::vector<std::string> markers(const std::string& text) {
  std::vector<std::string> found;
  for (size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == '%' && std::isdigit(static_cast<unsigned char>(text[i + 1]))) found.push_back(text.substr(i, 2));
  std::sort(found.begin(), found.end());
  return found;
}

// Ends in a space, or in a full-width colon that holds its own.
bool ends_apart(const std::string& text) {
  const std::string wide_colon = "\uFF1A";
  return text.back() == ' ' || (text.size() >= wide_colon.size() &&
                                text.compare(text.size() - wide_colon.size(), std::string::npos, wide_colon) == 0);
}

TEST(LanguageFiles, EveryFileHoldsEveryKeyWithTheEnglishMarkersAndEdgeSpaces) {
  const std::string english = shipped("English.ini");
  for (const Language& language : languages()) {
    const std::string file = shipped(language.file);
    ASSERT_TRUE(std::filesystem::is_regular_file(file)) << file;
    for (const TextKey& key : text_keys::kAll) {
      const std::string where = std::string(language.file) + " " + key.section + "/" + key.key;
      const std::string text = read_language_text(key, file);
      const std::string model = read_language_text(key, english);
      EXPECT_NE(text, "") << where << " is missing";
      EXPECT_EQ(markers(text), markers(model)) << where << ": " << text;
      // Texts joined with a file name keep what parts them from it.
      EXPECT_EQ(text.front() == ' ', model.front() == ' ') << where << ": '" << text << "'";
      if (model.back() == ' ') {
        EXPECT_TRUE(ends_apart(text)) << where << ": '" << text << "'";
      }
      if (text.back() == ' ') {
        EXPECT_EQ(model.back(), ' ') << where << ": '" << text << "'";
      }
    }
  }
}

TEST(LanguageFiles, TheLocalePicksItsLanguageFile) {
  for (const Language& language : languages()) {
    for (const char* locale : language.locales) EXPECT_EQ(locale_language_file(locale), language.file) << locale;
    // Qt's dialogs follow the same language.
    const std::string locale_key = read_language_text(text_keys::kInterfaceLocale, shipped(language.file));
    EXPECT_EQ(locale_language_file(locale_key), language.file) << language.file << ": locale=" << locale_key;
    EXPECT_EQ(locale_key, language.locale_key) << language.file;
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
