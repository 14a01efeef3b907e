// corvane-cli --skip-done: a second run converts only what is new. Every
// output carries a record of its source and targets; an input whose output
// at its planned place holds it at these targets is left out and counted.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>

#include "cli_test.h"
#include "support/media_probe.h"

namespace corvane::test {
namespace {

namespace fs = std::filesystem;

using CliSkipDone = CliTest;

// What shows that a file was left alone: the same file, the same contents, the same date.
struct FileMark {
  ino_t inode = 0;
  off_t size = 0;
  int64_t mtime_ns = 0;
  bool operator==(const FileMark& other) const {
    return inode == other.inode && size == other.size && mtime_ns == other.mtime_ns;
  }
};

FileMark mark_of(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return {info.st_ino, info.st_size, static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

std::string record_of(const std::string& path) {
  return trimmed(probe_value({"-show_entries", "format_tags=corvane.source"}, path));
}

size_t count_of(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST_F(CliSkipDone, ASecondRunConvertsOnlyWhatIsNewOrAtOtherSettings) {
  const std::string a = copy_of(kShortClip, "a.mp4");
  const std::string b = copy_of(fixture("mpeg4.avi"), "b.avi");
  const std::string folder = out_dir().string();
  ProgramResult result = run_cli({"-o", folder, a, b});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  // The record names the source and the targets; the source's own tags stay as they were.
  EXPECT_NE(record_of(out("a.mp4")).find(";picture=source;vbitrate=source;"), std::string::npos)
      << record_of(out("a.mp4"));
  EXPECT_NE(record_of(out("b.mp4")), "");
  const FileMark a_mark = mark_of(out("a.mp4"));
  const FileMark b_mark = mark_of(out("b.mp4"));

  result = run_cli({"--skip-done", "-o", folder, a, b});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_NE(result.err.find(a + ": skipped: already converted in " + out("a.mp4")), std::string::npos) << result.err;
  EXPECT_NE(result.err.find(b + ": skipped: already converted in " + out("b.mp4")), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("0 converted, 2 skipped (already converted)"), std::string::npos) << result.err;
  EXPECT_EQ(mark_of(out("a.mp4")), a_mark);
  EXPECT_EQ(mark_of(out("b.mp4")), b_mark);
  EXPECT_EQ(names_in(out_dir()), (std::set<std::string>{"a.mp4", "b.mp4"}));

  // --json: each skipped file with the output that holds it, and the count at the end.
  result = run_cli({"--skip-done", "--json", "-o", folder, a, b});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_NE(result.err.find(R"({"event":"skipped","input":")" + a + R"(","output":")" + out("a.mp4") +
                            R"(","reason":"already converted"})"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(count_of(result.err, R"("event":"skipped")"), 2u) << result.err;
  EXPECT_NE(result.err.find(R"("converted":0,)"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find(R"("skipped":2})"), std::string::npos) << result.err;

  // A source touched since: converted again, under a new name; the other left out.
  fs::last_write_time(a, fs::last_write_time(a) + std::chrono::seconds(10));
  result = run_cli({"--skip-done", "-o", folder, a, b});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_NE(result.err.find(a + " -> " + out("a(0).mp4") + ": done"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("1 converted, 1 skipped (already converted)"), std::string::npos) << result.err;
  EXPECT_EQ(video_frame_count(out("a(0).mp4")), kShortClipFrames);
  EXPECT_EQ(mark_of(out("a.mp4")), a_mark);
  EXPECT_EQ(mark_of(out("b.mp4")), b_mark);

  // Another video bit rate: both again (side by side), the earlier outputs kept.
  result = run_cli({"--skip-done", "--video-bitrate", "300", "-o", folder, a, b});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(count_of(result.err, "skipped"), 0u) << result.err;
  EXPECT_EQ(names_in(out_dir()), (std::set<std::string>{"a.mp4", "a(0).mp4", "a(1).mp4", "b.mp4", "b(0).mp4"}));
  // And at those settings once more: each found under its "(n)" name.
  result = run_cli({"--skip-done", "--video-bitrate", "300", "-o", folder, a, b});
  EXPECT_NE(result.err.find(a + ": skipped: already converted in " + out("a(1).mp4")), std::string::npos) << result.err;
  EXPECT_NE(result.err.find(b + ": skipped: already converted in " + out("b(0).mp4")), std::string::npos) << result.err;

  // --to: the one place given.
  const std::string exact = (dir_ / "exact.mp4").string();
  ASSERT_EQ(run_cli({"--to", exact, b}).exit_code, 0);
  result = run_cli({"--skip-done", "--to", exact, b});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_NE(result.err.find(b + ": skipped: already converted in " + exact), std::string::npos) << result.err;
}

// What the file's size and date cannot tell: contents changed in place, and
// an output that is no longer whole.
TEST_F(CliSkipDone, ChangedContentsOrACutOutputConvertAgain) {
  struct Case {
    const char* name;
    bool change_source;  // else the output loses its end
  };
  for (const Case& c :
       {Case{"a byte of the source changed, same size and date", true}, Case{"the output cut short", false}}) {
    SCOPED_TRACE(c.name);
    fs::remove_all(out_dir());
    fs::create_directories(out_dir());
    const std::string input = copy_of(kShortClip, "clip.mp4");
    ASSERT_EQ(run_cli({"-o", out_dir().string(), input}).exit_code, 0);
    if (c.change_source) {
      const auto date = fs::last_write_time(input);
      std::fstream file(input, std::ios::in | std::ios::out | std::ios::binary);
      file.seekg(100);
      const char was = static_cast<char>(file.get());
      file.seekp(100);
      file.put(static_cast<char>(was ^ 0x01));
      file.close();
      fs::last_write_time(input, date);
    } else {
      fs::resize_file(out("clip.mp4"), fs::file_size(out("clip.mp4")) - 200);
    }
    const ProgramResult result = run_cli({"--skip-done", "-o", out_dir().string(), input});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_NE(result.err.find(input + " -> " + out("clip(0).mp4") + ": done"), std::string::npos) << result.err;
  }
}

// Names an earlier output would have, taken by a folder and a named pipe: passed
// over without being opened for long, and the file converted under the next one.
TEST_F(CliSkipDone, NamesTakenByOtherKindsOfFileArePassedOver) {
  const std::string input = copy_of(kShortClip, "clip.mp4");
  fs::create_directories(out("clip.mp4"));
  ASSERT_EQ(::mkfifo(out("clip(0).mp4").c_str(), 0600), 0);
  RunningProgram run(cli_path(), {"--skip-done", "-o", out_dir().string(), input});
  const ProgramResult result = wait_within(run, std::chrono::seconds(60));
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_NE(result.err.find(input + " -> " + out("clip(1).mp4") + ": done"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace corvane::test
