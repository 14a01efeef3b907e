// setting.ini and language files that are binary, huge, truncated, in an
// unexpected encoding or no file at all: the readers give the defaults and
// the catalogue loads, never a crash.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "platform/file_system.h"
#include "platform/text_encoding.h"
#include "presets/output_presets.h"
#include "presets/settings.h"
#include "presets/text_catalogue.h"
#include "support/scratch_folder.h"

namespace corvane::presets {
namespace {

using corvane::test::ScratchFolder;

std::string binary_bytes() {
  std::mt19937 random(7);
  std::string bytes(64 * 1024, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// Several megabytes of lines that look like nothing an initialisation file holds.
std::string huge_noise() {
  std::string line = "~" + std::string(1000, 'x') + "\n";
  std::string bytes;
  while (bytes.size() < 4 * 1024 * 1024) bytes += line;
  return bytes;
}

std::string utf16be_with_mark(const std::string& utf8) {
  std::string le = platform::utf8_to_utf16le(utf8);
  for (size_t i = 0; i + 1 < le.size(); i += 2) std::swap(le[i], le[i + 1]);
  return "\xFE\xFF" + le;
}

std::string utf32le_with_mark(const std::string& ascii) {
  std::string bytes = std::string("\xFF\xFE\0\0", 4);
  for (char c : ascii) bytes += std::string(1, c) + std::string(3, '\0');
  return bytes;
}

const std::string kSettings =
    "[LANGUAGE]\nfile=English.ini\n[PATH]\nname=/tmp/out\n[DIR]\nopen=0\n"
    "[JOIN]\nquality=2\nsize=3\nframerate=4\naudioquality=1\nsamplerate=1\n";

struct BadFile {
  const char* name;
  std::string bytes;
};

// Files in which no key can be found.
std::vector<BadFile> unreadable_files() {
  return {
      {"binary", binary_bytes()},
      {"huge", huge_noise()},
      {"utf16be", utf16be_with_mark(kSettings)},
      {"utf32le", utf32le_with_mark(kSettings)},
      {"nul bytes", std::string(4096, '\0')},
      {"utf16le cut in its mark", "\xFF"},
      {"cut in a section name", "[JOI"},
  };
}

void expect_default_settings(const std::string& settings) {
  EXPECT_EQ(language_file_name(settings), "");
  EXPECT_EQ(read_output_folder(settings), "");
  EXPECT_TRUE(read_open_folder_when_done(settings));
  for (PresetList list : kAllPresetLists) EXPECT_EQ(read_preset_selection(list, settings), 0);
}

TEST(BadSettingsFiles, GiveTheDefaults) {
  ScratchFolder folder;
  for (const BadFile& bad : unreadable_files()) {
    SCOPED_TRACE(bad.name);
    expect_default_settings(folder.write(std::string(bad.name) + ".ini", bad.bytes));
  }
  SCOPED_TRACE("a folder in place of the file");
  std::filesystem::create_directory(folder.file("setting.ini"));
  expect_default_settings(folder.file("setting.ini"));
  EXPECT_FALSE(write_open_folder_when_done(false, folder.file("setting.ini")));
}

// A file cut anywhere keeps the keys before the cut and gives the defaults
// after it, in both encodings the reader knows.
TEST(BadSettingsFiles, TruncatedFileKeepsWhatIsWhole) {
  ScratchFolder folder;
  const std::string utf16 = platform::byte_order_mark(platform::TextEncoding::Utf16LeWithBom) +
                            platform::utf8_to_utf16le(kSettings);
  for (const std::string& whole : {kSettings, utf16}) {
    for (size_t cut = 0; cut <= whole.size(); ++cut) {
      const std::string settings = folder.write("cut.ini", whole.substr(0, cut));
      SCOPED_TRACE(cut);
      const std::string language = language_file_name(settings);
      EXPECT_EQ(language, std::string("English.ini").substr(0, language.size()));
      const int samplerate = read_preset_selection(PresetList::SampleRate, settings);
      EXPECT_TRUE(samplerate == 0 || samplerate == 1) << samplerate;
      if (cut == whole.size()) {
        EXPECT_EQ(samplerate, 1);
      }
    }
  }
}

TEST(BadLanguageFiles, CatalogueLoadsAndGivesTheBuiltInTexts) {
  ScratchFolder folder;
  std::string language;
  for (const TextKey& key : text_keys::kAll) {
    language += std::string("[") + key.section + "]\n" + key.key + "=text\n";
  }
  std::vector<BadFile> files = unreadable_files();
  files.push_back({"utf16be language", utf16be_with_mark(language)});
  for (const BadFile& bad : files) {
    SCOPED_TRACE(bad.name);
    TextCatalogue catalogue;
    catalogue.load(folder.write(std::string(bad.name) + ".lng", bad.bytes));
    for (const TextKey& key : text_keys::kAll) EXPECT_EQ(catalogue.text(key), key.fallback) << key.key;
  }
}

// Texts in a legacy encoding (GBK, Latin-1) are not UTF-8: they are read as
// they stand, cut to the usual length, and nothing else goes wrong.
TEST(BadLanguageFiles, LegacyEncodingsStillLoad) {
  ScratchFolder folder;
  const std::string gbk_text = "\xCA\xD3\xC6\xB5\xD7\xAA\xBB\xBB";  // "视频转换" in GBK
  const std::string latin1_long(1500, '\xE9');
  const std::string file = folder.write(
      "Legacy.ini", "[APPLICATION]\nname=" + gbk_text + "\n[TISHI]\nqxtjsp=" + latin1_long + "\n");
  TextCatalogue catalogue;
  catalogue.load(file);
  EXPECT_EQ(catalogue.text(text_keys::kApplicationName), gbk_text);
  EXPECT_EQ(catalogue.text(text_keys::kEmptyListMessage), std::string(999, '\xE9'));
}

// A FIFO would never end and a huge file would hold the window up: anything
// but a regular file of at most 1 MiB counts as missing, with one line on
// standard error for each such file.
TEST(BadLanguageFiles, FifosAndHugeFilesCountAsMissing) {
  ScratchFolder folder;
  struct Case {
    const char* name;
    const char* said;
  };
  const Case cases[] = {{"fifo.ini", "not a regular file"}, {"huge.ini", "larger than 1 MiB"}};
  ASSERT_EQ(::mkfifo(folder.file("fifo.ini").c_str(), 0600), 0);
  const std::string huge = folder.write("huge.ini", "[APPLICATION]\nname=huge\n");
  ASSERT_EQ(::truncate(huge.c_str(), 100 * 1024 * 1024), 0);  // sparse: no time to write
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.file(c.name);
    const std::string settings = folder.write("setting.ini", std::string("[LANGUAGE]\nfile=") + c.name + "\n");
    ::testing::internal::CaptureStderr();
    // Named in the settings, it gives way to the locale's file.
    EXPECT_NE(language_path(settings).find(locale_language_file(platform::system_locale_name())),
              std::string::npos);
    TextCatalogue catalogue;
    catalogue.load(path);
    for (const TextKey& key : text_keys::kAll) EXPECT_EQ(catalogue.text(key), key.fallback) << key.key;
    // As a settings file: the defaults, and it is never replaced.
    expect_default_settings(path);
    EXPECT_FALSE(write_open_folder_when_done(false, path));
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, std::string("robust_settings_tests: ") + path + ": not read: " + c.said + "\n");
  }
  struct stat info {};
  ASSERT_EQ(::stat(huge.c_str(), &info), 0);
  EXPECT_EQ(info.st_size, 100 * 1024 * 1024);
}

}  // namespace
}  // namespace corvane::presets
