// Writing initialisation files: only the key's own line changes, everything
// else keeps its bytes and order, the encoding is kept, failures leave files
// alone.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "platform/ini_file.h"
#include "support/scratch_folder.h"

namespace corvane::platform {
namespace {

using corvane::test::read_bytes;
using corvane::test::ScratchFolder;

// Low byte first on any machine; a byte order mark appears only if the text itself begins with
// one.
std::string utf16le(const std::u16string& text) {
  std::string bytes;
  for (char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

// Holds what a rewrite could disturb: comments, blank lines, uneven spacing around Quality and
// several sections. Some expected texts below repeat it in full, so an edit here has to be made
// there too.
const char* const kSettings =
    "; Corvane settings\n"
    "[LANGUAGE]\n"
    "file = Chinese.ini\n"
    "\n"
    "[JOIN]\n"
    "format=0\n"
    "  Quality = 2   \n"
    "; sizes below\n"
    "size=1\n"
    "\n"
    "[DIR]\n"
    "open=1\n";

struct WriteCase {
  const char* name;
  const char* before;
  const char* section;
  const char* key;
  const char* value;
  const char* after;
};

// An existing key keeps its spelling from the file, but its line is rebuilt without spaces: "
// Quality = 2   " becomes Quality=5. It is changed where it stands, even in a later repeat of its
// section, while a new key goes into the first one. There it follows the last key, ahead of any
// blank line, or the header if the section has no keys. Added lines take the file's own line
// ending. Values with outer blanks or outer quotes get an extra pair of quotes, since reading
// strips one.
const WriteCase kWriteCases[] = {
    {"changes_only_its_line", kSettings, "JOIN", "quality", "5",
     "; Corvane settings\n[LANGUAGE]\nfile = Chinese.ini\n\n[JOIN]\nformat=0\nQuality=5\n"
     "; sizes below\nsize=1\n\n[DIR]\nopen=1\n"},
    {"new_key_after_last_key_of_section", kSettings, "join", "samplerate", "3",
     "; Corvane settings\n[LANGUAGE]\nfile = Chinese.ini\n\n[JOIN]\nformat=0\n  Quality = 2   \n"
     "; sizes below\nsize=1\nsamplerate=3\n\n[DIR]\nopen=1\n"},
    {"new_section_at_end", kSettings, "PATH", "name", "/home/u/out",
     "; Corvane settings\n[LANGUAGE]\nfile = Chinese.ini\n\n[JOIN]\nformat=0\n  Quality = 2   \n"
     "; sizes below\nsize=1\n\n[DIR]\nopen=1\n[PATH]\nname=/home/u/out\n"},
    {"section_without_keys", "[A]\n[B]\nx=1\n", "A", "k", "v", "[A]\nk=v\n[B]\nx=1\n"},
    {"last_line_without_newline", "[A]\nx=1", "A", "k", "v", "[A]\nx=1\nk=v\n"},
    {"new_section_after_unterminated_line", "[A]\nx=1", "B", "k", "v", "[A]\nx=1\n[B]\nk=v\n"},
    {"crlf_kept", "[A]\r\nk=1\r\nz=2\r\n", "A", "k", "9", "[A]\r\nk=9\r\nz=2\r\n"},
    {"crlf_for_new_lines", "[A]\r\nk=1\r\n", "B", "k", "2", "[A]\r\nk=1\r\n[B]\r\nk=2\r\n"},
    {"cr_only_kept", "[A]\rk=1\rz=2\r", "A", "k", "9", "[A]\rk=9\rz=2\r"},
    {"cr_only_for_new_lines", "[A]\rk=1\r", "B", "k", "2", "[A]\rk=1\r[B]\rk=2\r"},
    {"new_key_into_cr_only_section", "[A]\rk=1\r[B]\r", "A", "j", "2", "[A]\rk=1\rj=2\r[B]\r"},
    {"empty_value", "[A]\nk=1\n", "A", "k", "", "[A]\nk=\n"},
    {"value_with_edge_spaces_quoted", "[A]\n", "A", "k", " x ", "[A]\nk=\" x \"\n"},
    {"quoted_looking_value_quoted", "[A]\n", "A", "k", "\"q\"", "[A]\nk=\"\"q\"\"\n"},
    {"first_of_repeated_sections", "[A]\nx=1\n[B]\n[A]\ny=2\n", "A", "k", "v",
     "[A]\nx=1\nk=v\n[B]\n[A]\ny=2\n"},
    {"key_in_later_repeat_changed_in_place", "[A]\nx=1\n[A]\nk=1\n", "A", "k", "2", "[A]\nx=1\n[A]\nk=2\n"},
    {"utf8_bom_kept", "\xEF\xBB\xBF[A]\nk=1\n", "A", "k", "文件", "\xEF\xBB\xBF[A]\nk=文件\n"},
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class IniWriteCases : public ::testing::TestWithParam<WriteCase> {};

TEST_P(IniWriteCases, KeepsEveryOtherLine) {
  const WriteCase& c = GetParam();
  ScratchFolder folder;
  const std::string path = folder.write("setting.ini", c.before);
  ASSERT_TRUE(ini_write_string(path, c.section, c.key, c.value));
  EXPECT_EQ(read_bytes(path), c.after);
  // Reading back shows that the added quotes come off again: the value "q" is stored with two
  // pairs and has to return with one.
  EXPECT_EQ(ini_read_string(path, c.section, c.key, "<none>"), c.value);
}

INSTANTIATE_TEST_SUITE_P(Rules, IniWriteCases, ::testing::ValuesIn(kWriteCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The third write finds the name key made by the first and changes it in place, so PATH stays
// ahead of DIR and holds a single key. The new file has no byte order mark.
TEST(IniWrite, CreatesNewFileAsUtf8) {
  ScratchFolder folder;
  const std::string path = folder.file("setting.ini");
  ASSERT_TRUE(ini_write_string(path, "PATH", "name", "/视频/输出"));
  ASSERT_TRUE(ini_write_string(path, "DIR", "open", "0"));
  ASSERT_TRUE(ini_write_string(path, "PATH", "name", "/out"));
  EXPECT_EQ(read_bytes(path), "[PATH]\nname=/out\n[DIR]\nopen=0\n");
}

TEST(IniWrite, RoundTripOfManyKeysKeepsOrder) {
  ScratchFolder folder;
  const std::string path = folder.write("setting.ini", kSettings);
  const char* const keys[] = {"quality", "size", "framerate", "audioquality", "samplerate"};
  // The first round adds the three keys that JOIN lacks; later rounds must find them, or
  // duplicates would pile up. The last round is 2, so key i ends as 2 + i: quality is 2 and
  // samplerate, at index 4, is 6.
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(ini_write_string(path, "JOIN", keys[i], std::to_string(round + i)));
  }
  EXPECT_EQ(read_bytes(path),
            "; Corvane settings\n[LANGUAGE]\nfile = Chinese.ini\n\n[JOIN]\nformat=0\nQuality=2\n"
            "; sizes below\nsize=3\nframerate=4\naudioquality=5\nsamplerate=6\n\n[DIR]\nopen=1\n");
  EXPECT_EQ(ini_read_string(path, "LANGUAGE", "file", ""), "Chinese.ini");
}

TEST(IniWrite, Utf16FileStaysUtf16) {
  ScratchFolder folder;
  const std::string path =
      folder.write("wide.ini", utf16le(u"\uFEFF; 设置\r\n[PATH]\r\nname=C:\\视频\r\n[DIR]\r\nopen=1\r\n"));
  ASSERT_TRUE(ini_write_string(path, "PATH", "name", "D:\\输出"));
  // The added section has to be written in the file's two-byte encoding with CRLF endings, since
  // one file cannot mix encodings.
  ASSERT_TRUE(ini_write_string(path, "JOIN", "size", "2"));
  EXPECT_EQ(read_bytes(path),
            utf16le(u"\uFEFF; 设置\r\n[PATH]\r\nname=D:\\输出\r\n[DIR]\r\nopen=1\r\n[JOIN]\r\nsize=2\r\n"));
  EXPECT_EQ(ini_read_string(path, "PATH", "name", ""), "D:\\输出");
}

// These texts would break the line structure: a newline ends the value early, an equals sign
// splits the key and a bracket closes the header. An empty section or a key of blanks alone leaves
// no name to look up.
TEST(IniWrite, UnwritableTextIsRefusedAndFileKept) {
  ScratchFolder folder;
  const std::string path = folder.write("setting.ini", kSettings);
  EXPECT_FALSE(ini_write_string(path, "PATH", "name", "a\nb"));
  EXPECT_FALSE(ini_write_string(path, "PATH", "na=me", "x"));
  EXPECT_FALSE(ini_write_string(path, "PA]TH", "name", "x"));
  EXPECT_FALSE(ini_write_string(path, "", "name", "x"));
  EXPECT_FALSE(ini_write_string(path, "PATH", " ", "x"));
  EXPECT_EQ(read_bytes(path), kSettings);
}

// A write that goes through a second file has to clear it away and carry the mode over; the single
// entry and 0640 show both. The 0777 mask drops the file type bits from st_mode.
TEST(IniWrite, LeavesNoTemporaryFileAndKeepsMode) {
  ScratchFolder folder;
  const std::string path = folder.write("setting.ini", "[A]\nk=1\n");
  ::chmod(path.c_str(), 0640);
  ASSERT_TRUE(ini_write_string(path, "A", "k", "2"));
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    ++entries;
    EXPECT_EQ(entry.path().filename(), "setting.ini");
  }
  EXPECT_EQ(entries, 1);
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// Replacing the link itself would turn it into an ordinary file and leave the target at k=1, so
// both ends are checked.
TEST(IniWrite, LinkStaysALink) {
  ScratchFolder folder;
  const std::string real = folder.write("real.ini", "[A]\nk=1\n");
  const std::string link = folder.file("link.ini");
  ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
  ASSERT_TRUE(ini_write_string(link, "A", "k", "2"));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(read_bytes(real), "[A]\nk=2\n");
}

TEST(IniWrite, FailsWhereNoFileCanBeMade) {
  ScratchFolder folder;
  const std::string not_a_folder = folder.write("plain-file", "x");
  EXPECT_FALSE(ini_write_string(not_a_folder + "/setting.ini", "PATH", "name", "x"));
  EXPECT_FALSE(ini_write_string(folder.path(), "PATH", "name", "x"));  // a folder, not a file
  EXPECT_FALSE(ini_write_string(folder.file("missing/setting.ini"), "PATH", "name", "x"));
  EXPECT_EQ(read_bytes(not_a_folder), "x");
}

TEST(IniWrite, ReadOnlyFolderKeepsOldFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "running as root: folder permissions do not stop writes";
  ScratchFolder folder;
  const std::string path = folder.write("setting.ini", kSettings);
  // Only the folder's mode changes. The checks before it is restored are EXPECT and not ASSERT,
  // because an early return would leave a folder whose entries cannot be deleted.
  ASSERT_EQ(::chmod(folder.path().c_str(), 0555), 0);
  EXPECT_FALSE(ini_write_string(path, "JOIN", "quality", "9"));
  EXPECT_FALSE(ini_write_string(folder.file("new.ini"), "JOIN", "quality", "9"));
  ::chmod(folder.path().c_str(), 0755);
  EXPECT_EQ(read_bytes(path), kSettings);
  EXPECT_FALSE(std::filesystem::exists(folder.file("new.ini")));
}

}  // namespace
}  // namespace corvane::platform
