// The file-system questions of the windows.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/file_system.h"
#include "support/scratch_folder.h"

namespace corvane::platform {
namespace {

using corvane::test::read_bytes;
using corvane::test::ScratchFolder;

// Both sides go through canonical, which resolves links and dots, so two spellings of one folder
// compare equal. It throws when a path does not exist, which also fails the test.
TEST(FileSystem, ExecutableFolderIsTheBinFolder) {
  EXPECT_EQ(std::filesystem::canonical(executable_folder()), std::filesystem::canonical(CORVANE_BIN_DIR));
}

TEST(FileSystem, ExistenceAndSize) {
  ScratchFolder folder;
  const std::string file = folder.write("clip.avi", std::string(1234, 'x'));
  EXPECT_TRUE(file_exists(file));
  EXPECT_TRUE(file_exists(folder.path()));
  EXPECT_FALSE(file_exists(folder.file("none.avi")));
  EXPECT_FALSE(file_exists(""));
  EXPECT_EQ(file_size(file), 1234u);
  // A missing file and a folder both give no value instead of 0, so a caller can tell them from an
  // empty file.
  EXPECT_EQ(file_size(folder.file("none.avi")), std::nullopt);
  EXPECT_EQ(file_size(folder.path()), std::nullopt);
}

// What df calls available: the space this user may fill, not the blocks kept for root.
std::optional<double> df_available(const std::string& folder) {
  // With -B1 df counts in single bytes, and tail drops the heading so that only the number is
  // left. The single quotes keep a path with spaces one shell word.
  FILE* pipe = ::popen(("df --output=avail -B1 '" + folder + "' 2>/dev/null | tail -n 1").c_str(), "r");
  if (!pipe) return std::nullopt;
  char line[64] = {};
  // The outcome is kept until after pclose, so the pipe is closed whether or not a line came.
  const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
  ::pclose(pipe);
  if (!read) return std::nullopt;
  return std::strtod(line, nullptr);
}

TEST(FileSystem, FreeBytesAreWhatTheUserMayFill) {
  ScratchFolder folder;
  const auto free = free_bytes(folder.path());
  ASSERT_TRUE(free.has_value());
  EXPECT_GT(*free, 0u);
  const std::optional<double> available = df_available(folder.path());
  ASSERT_TRUE(available.has_value());
  // Other programs write meanwhile; the blocks kept for root are far more than this.
  EXPECT_NEAR(static_cast<double>(*free), *available, 256.0 * 1024 * 1024);
  EXPECT_EQ(free_bytes(folder.file("missing")), std::nullopt);
  EXPECT_EQ(free_bytes(""), std::nullopt);
}

TEST(FileSystem, ScratchWriteTestLeavesNothingBehind) {
  ScratchFolder folder;
  EXPECT_TRUE(scratch_write_test(folder.path()));
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
  EXPECT_FALSE(scratch_write_test(folder.file("missing")));
  const std::string plain_file = folder.write("plain", "x");
  EXPECT_FALSE(scratch_write_test(plain_file));
}

TEST(FileSystem, ScratchWriteTestKeepsAFileOfThatName) {
  ScratchFolder folder;
  // The name the probe would use is taken beforehand. The probe must still succeed, and must
  // neither overwrite nor delete what is there.
  const std::string existing = folder.write(kScratchFileName, "user data");
  EXPECT_TRUE(scratch_write_test(folder.path()));
  EXPECT_EQ(read_bytes(existing), "user data");
}

TEST(FileSystem, JoinPathAddsOneSeparator) {
  EXPECT_EQ(join_path("/a/b", "c.ini"), "/a/b/c.ini");
  // A separator is added even where the folder already ends in one; POSIX reads the double slash
  // inside a path as a single one.
  EXPECT_EQ(join_path("/a/b/", "c.ini"), "/a/b//c.ini");
  EXPECT_EQ(join_path("/a", ""), "/a/");
}

}  // namespace
}  // namespace corvane::platform
