// Reading initialisation files: names, spaces, quotes, defaults, the length
// cut, integers and malformed files.
#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>

#include "platform/ini_file.h"
#include "support/scratch_folder.h"

namespace corvane::platform {
namespace {

using corvane::test::ScratchFolder;

// One lookup in a small file: content goes to disk as it stands, then section and key are looked
// up in it. An expected value equal to the fallback text means the lookup has to find nothing.
struct ReadCase {
  const char* name;
  const char* content;
  const char* section;
  const char* key;
  const char* expected;  // the fallback is "<fallback>"
};

// Names match without regard to case, and blanks around names and values are dropped. Quotes come
// off only as a pair at both ends, so a lone quote stays as the value. A key with nothing after
// the equals sign gives an empty string, which differs from a missing key. Of two equal keys the
// first wins, and a repeated section is searched too: in key_in_repeated_section the k=2 under the
// second [A] is found.
const ReadCase kReadCases[] = {
    {"plain", "[JOIN]\nquality=3\n", "JOIN", "quality", "3"},
    {"names_ignore_case", "[join]\nQUALITY=3\n", "JOIN", "quality", "3"},
    {"spaces_around_names_and_value", "  [ JOIN ]  \n  quality  =  3 4  \n", "JOIN", "quality", "3 4"},
    {"tabs_around_value", "[JOIN]\nquality=\t3\t\n", "JOIN", "quality", "3"},
    {"quotes_stripped_keeping_inner_spaces", "[PATH]\nname=\"  C:\\out  \"\n", "PATH", "name", "  C:\\out  "},
    {"unmatched_quote_kept", "[PATH]\nname=\"abc\n", "PATH", "name", "\"abc"},
    {"single_quote_char_kept", "[PATH]\nname=\"\n", "PATH", "name", "\""},
    {"inner_quotes_kept", "[PATH]\nname=a \"b\" c\n", "PATH", "name", "a \"b\" c"},
    {"equals_inside_value", "[A]\nk=b=c\n", "A", "k", "b=c"},
    {"empty_value_is_not_the_fallback", "[A]\nk=\n", "A", "k", ""},
    {"crlf_endings", "[A]\r\nk=v\r\n", "A", "k", "v"},
    {"cr_only_endings", "[B]\rk=w\r[A]\rx=1\rk=v\r", "A", "k", "v"},
    {"mixed_endings", "[A]\r\nx=1\rk=v\n", "A", "k", "v"},
    {"no_final_newline", "[A]\nk=v", "A", "k", "v"},
    {"first_of_two_keys", "[A]\nk=1\nk=2\n", "A", "k", "1"},
    {"key_in_repeated_section", "[A]\nx=1\n[B]\n[A]\nk=2\n", "A", "k", "2"},
    {"utf8_text", "[JIEMIAN]\nywjyy=与源文件相同\n", "JIEMIAN", "ywjyy", "与源文件相同"},
    {"utf8_with_bom", "\xEF\xBB\xBF[A]\nk=v\n", "A", "k", "v"},
    {"text_after_header", "[A] ; note\nk=v\n", "A", "k", "v"},
    {"missing_section", "[B]\nk=v\n", "A", "k", "<fallback>"},
    {"missing_key", "[A]\nother=v\n", "A", "k", "<fallback>"},
    {"key_of_other_section", "[A]\n[B]\nk=v\n", "A", "k", "<fallback>"},
    {"key_before_any_section", "k=v\n[A]\n", "A", "k", "<fallback>"},
    {"commented_key", "[A]\n;k=v\n#k=w\n", "A", "k", "<fallback>"},
    {"key_without_equals", "[A]\nk\n", "A", "k", "<fallback>"},
    {"header_without_bracket", "[A\nk=v\n", "A", "k", "<fallback>"},
    {"empty_file", "", "A", "k", "<fallback>"},
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class IniReadCases : public ::testing::TestWithParam<ReadCase> {};

TEST_P(IniReadCases, ReadsValueOrFallback) {
  const ReadCase& c = GetParam();
  ScratchFolder folder;
  const std::string path = folder.write("case.ini", c.content);
  EXPECT_EQ(ini_read_string(path, c.section, c.key, "<fallback>"), c.expected);
}

// GoogleTest builds test names from this, so each case name must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rules, IniReadCases, ::testing::ValuesIn(kReadCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

struct IntCase {
  const char* value_line;  // nullptr: no key at all
  int fallback;
  int expected;
};

// The number is read from the front of the value up to the first character that does not fit, so
// 12abc gives 12 and 1.9 gives 1. The fallback stands in only for a missing key or an empty value:
// abc is present, so it gives 0 even with a fallback of 7. Values outside the int range become its
// nearest limit.
TEST(IniReadInt, ReadsLeadingDecimalNumber) {
  const IntCase cases[] = {
      {"3", 0, 3},
      {"  42", 0, 42},
      {"-1", 0, -1},
      {"+5", 0, 5},
      {"12abc", 0, 12},
      {"abc", 0, 0},
      {"abc", 7, 0},
      {"99", 0, 99},
      {"1.9", 0, 1},
      {"- 3", 0, 0},
      {"--3", 0, 0},
      {"+", 7, 0},
      {"2147483647", 0, INT_MAX},
      {"2147483648", 0, INT_MAX},
      {"-2147483648", 0, INT_MIN},
      {"99999999999", 0, INT_MAX},
      {"-99999999999", 0, INT_MIN},
      {"", 7, 7},
      {nullptr, 0, 0},
      {nullptr, 5, 5},
  };
  ScratchFolder folder;
  for (const IntCase& c : cases) {
    const std::string content =
        c.value_line ? std::string("[JOIN]\nquality=") + c.value_line + "\n" : std::string("[JOIN]\n");
    // Each pass writes the same file name, so the previous case's contents have to be replaced.
    const std::string path = folder.write("int.ini", content);
    EXPECT_EQ(ini_read_int(path, "JOIN", "quality", c.fallback), c.expected)
        << "value " << (c.value_line ? c.value_line : "(none)");
  }
}

TEST(IniRead, MissingFileOrFolderGivesFallback) {
  ScratchFolder folder;
  EXPECT_EQ(ini_read_string(folder.file("none.ini"), "A", "k", "d"), "d");
  EXPECT_EQ(ini_read_string(folder.path(), "A", "k", "d"), "d");
  EXPECT_EQ(ini_read_int(folder.file("none.ini"), "A", "k"), 0);
  EXPECT_EQ(ini_read_string("", "A", "k", "d"), "d");
}

TEST(IniRead, LongTextIsCutTo999Characters) {
  ScratchFolder folder;
  const std::string ascii(1200, 'x');
  std::string chinese;
  for (int i = 0; i < 1200; ++i) chinese += "文";
  const std::string path = folder.write("long.ini", "[A]\nascii=" + ascii + "\nchinese=" + chinese + "\n");

  EXPECT_EQ(ini_read_string(path, "A", "ascii", ""), std::string(999, 'x'));
  const std::string cut = ini_read_string(path, "A", "chinese", "");
  // The limit does not count bytes: this character takes three in UTF-8, so 999 of them fill 2997
  // bytes.
  EXPECT_EQ(cut, chinese.substr(0, 999 * 3));
  // A fallback is cut the same way.
  EXPECT_EQ(ini_read_string(path, "A", "none", ascii).size(), 999u);
}

// The limit counts UTF-16 units: 998 letters and the two-unit character make 1000, one over 999.
// The character is dropped whole, and the b after it does not move up into the free place.
TEST(IniRead, CutNeverSplitsACharacter) {
  ScratchFolder folder;
  // 998 letters, then a character outside the basic plane (two UTF-16 units).
  const std::string value = std::string(998, 'a') + "\xF0\x9F\x8E\xAC" + "b";
  const std::string path = folder.write("emoji.ini", "[A]\nk=" + value + "\n");
  EXPECT_EQ(ini_read_string(path, "A", "k", ""), std::string(998, 'a'));
}

TEST(IniRead, Utf16LittleEndianFile) {
  ScratchFolder folder;
  // "\uFEFF[JIEMIAN]\r\nywjyy=与源文件相同\r\nname=\"🎬 x\"\r\n" in UTF-16LE.
  const std::u16string text = u"\uFEFF[JIEMIAN]\r\nywjyy=与源文件相同\r\nname=\"\U0001F3AC x\"\r\n";
  // Puts the low byte first whatever the byte order of the machine, so the file is the same
  // everywhere.
  const auto utf16le = [](const std::u16string& units) {
    std::string bytes;
    for (char16_t unit : units) {
      bytes += static_cast<char>(unit & 0xFF);
      bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
  };
  const std::string bytes = utf16le(text);
  const std::string path = folder.write("wide.ini", bytes);
  EXPECT_EQ(ini_read_string(path, "jiemian", "YWJYY", ""), "与源文件相同");
  EXPECT_EQ(ini_read_string(path, "JIEMIAN", "name", ""), "\xF0\x9F\x8E\xAC x");
  // Lines ended by carriage returns alone, as old Mac editors save them.
  const std::string cr_only = folder.write("cr.ini", utf16le(u"\uFEFF[JIEMIAN]\rzb=等待\rywjyy=与源文件相同\r"));
  EXPECT_EQ(ini_read_string(cr_only, "JIEMIAN", "ywjyy", ""), "与源文件相同");
  // An odd last byte is dropped.
  const std::string odd = folder.write("odd.ini", bytes + "\x41");
  EXPECT_EQ(ini_read_string(odd, "JIEMIAN", "ywjyy", ""), "与源文件相同");
}

TEST(IniRead, BadInputGivesDefaults) {
  ScratchFolder folder;
  std::string binary;
  // The multiplier is odd, so each run of 256 steps yields every byte value once, including
  // brackets, line ends and NUL. The contents never vary between runs, which keeps a failure
  // repeatable.
  for (int i = 0; i < 65536; ++i) binary += static_cast<char>((i * 7919 + 13) & 0xFF);
  const std::string binary_path = folder.write("binary.ini", binary);
  EXPECT_EQ(ini_read_string(binary_path, "JOIN", "quality", "d"), "d");
  EXPECT_EQ(ini_read_int(binary_path, "JOIN", "quality"), 0);

  // Long lines are read up to the size no real file reaches; past it the
  // file counts as missing.
  const std::string long_line(400 * 1024, 'q');
  const std::string long_path =
      folder.write("long.ini", "[A]\nk=" + long_line + "\n" + long_line + "\n[JOIN]\nquality=4\n");
  EXPECT_EQ(ini_read_string(long_path, "A", "k", "").size(), 999u);
  EXPECT_EQ(ini_read_int(long_path, "JOIN", "quality"), 4);
  const std::string huge(10 * 1024 * 1024, 'q');
  const std::string huge_path = folder.write("huge.ini", "[JOIN]\nquality=4\n" + huge + "\n");
  // The key stands near the front of the file, yet 7 comes back and not 4: an oversized file is
  // refused as a whole, not read up to the limit.
  EXPECT_EQ(ini_read_int(huge_path, "JOIN", "quality", 7), 7);

  const std::string unterminated = folder.write("open.ini", "[" + huge);
  EXPECT_EQ(ini_read_string(unterminated, "A", "k", "d"), "d");

  // The length is given because the text holds NUL bytes, which would end a plain C string early;
  // 11 also takes in the literal's own terminator. Section B is not in the file, so the default is
  // due however the NULs are read.
  const std::string nul_path = folder.write("nul.ini", std::string("[A]\0\nk\0=\0\n", 11));
  EXPECT_EQ(ini_read_string(nul_path, "B", "k", "d"), "d");
}

}  // namespace
}  // namespace corvane::platform
