// The text catalogue: every key of a language file, loaded once.
#include <gtest/gtest.h>

#include <string>

#include "presets/text_catalogue.h"
#include "support/scratch_folder.h"

namespace corvane::presets {
namespace {

using corvane::test::ScratchFolder;

// Each key's value is its own "section/key", so a text filed under the wrong key would show at
// once.
TEST(TextCatalogue, LoadsEveryKey) {
  ScratchFolder folder;
  std::string content;
  const char* section = "";
  for (const TextKey& key : text_keys::kAll) {
    // Writes a header only when the section changes from the key before; the assignment inside the
    // expression remembers the new one.
    if (std::string(section) != key.section) content += std::string("[") + (section = key.section) + "]\n";
    content += std::string(key.key) + "=" + key.section + "/" + key.key + "\n";
  }
  const std::string file = folder.write("Test.ini", content);
  TextCatalogue catalogue;
  catalogue.load(file);
  for (const TextKey& key : text_keys::kAll) {
    EXPECT_EQ(catalogue.text(key), std::string(key.section) + "/" + key.key);
  }
  // Section and key are found whatever their case, while the value keeps the case it has in the
  // file.
  EXPECT_EQ(catalogue.text("jiemian", "YWJYY"), "JIEMIAN/ywjyy");
  // A pair outside the catalogue has no built-in text to fall back on and gives an empty one.
  EXPECT_EQ(catalogue.text("JIEMIAN", "unknown"), "");
}

TEST(TextCatalogue, MissingFileOrKeyGivesTheBuiltInText) {
  ScratchFolder folder;
  TextCatalogue catalogue;
  catalogue.load(folder.write("Partial.ini", "[APPLICATION]\nname=Corvane\n"));
  EXPECT_EQ(catalogue.text(text_keys::kApplicationName), "Corvane");
  EXPECT_EQ(catalogue.text(text_keys::kApplicationVersion), "");
  EXPECT_EQ(catalogue.text(text_keys::kTimeLeftLabel), "剩余");

  // A later load replaces everything.
  catalogue.load(folder.file("missing.ini"));
  for (const TextKey& key : text_keys::kAll) EXPECT_EQ(catalogue.text(key), key.fallback) << key.key;
}

// 1200 characters go in and the first 999 come out; the rest is dropped and the text does not
// count as missing.
TEST(TextCatalogue, LongTextIsCut) {
  ScratchFolder folder;
  TextCatalogue catalogue;
  catalogue.load(folder.write("Long.ini", "[TISHI]\nqxtjsp=" + std::string(1200, 'z') + "\n"));
  EXPECT_EQ(catalogue.text(text_keys::kEmptyListMessage), std::string(999, 'z'));
}

}  // namespace
}  // namespace corvane::presets
