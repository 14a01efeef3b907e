// corvane-cli converting real files: targets, output names, refused inputs,
// --probe and Ctrl-C. Outputs are checked with ffprobe and ffmpeg.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "media_checks.h"
#include "run_program.h"

namespace corvane::test {
namespace {

namespace fs = std::filesystem;

const std::string kFixture = std::string(CORVANE_FIXTURE_DIR) + "/h264_aac.mp4";  // 2 s, 320x240, 25 fps
constexpr int kFixtureFrames = 50;

class CliConversion : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("corvane-cli-" + std::to_string(::getpid()) + "-" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(out_dir());
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path out_dir() const { return dir_ / "out"; }
  std::string out(const std::string& name) const { return (out_dir() / name).string(); }
  // A copy of the fixture clip at dir/relative.
  std::string clip_at(const std::string& relative) const {
    const fs::path path = dir_ / relative;
    fs::create_directories(path.parent_path());
    fs::copy_file(kFixture, path, fs::copy_options::overwrite_existing);
    return path.string();
  }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static void expect_playable_mp4(const std::string& path, const std::string& width,
                                  const std::string& height, const std::string& sample_rate) {
    auto fields = media_fields(path);
    EXPECT_EQ(fields["video.codec_name"], "h264") << path;
    EXPECT_EQ(fields["video.width"], width) << path;
    EXPECT_EQ(fields["video.height"], height) << path;
    EXPECT_EQ(fields["audio.codec_name"], "aac") << path;
    EXPECT_EQ(fields["audio.channels"], "2") << path;
    EXPECT_EQ(fields["audio.sample_rate"], sample_rate) << path;
    std::string errors;
    EXPECT_TRUE(decodes_cleanly(path, &errors)) << path << ": " << errors;
  }

  fs::path dir_;
};

TEST_F(CliConversion, ConvertsWithTheSourceOrTheGivenTargets) {
  struct Case {
    std::vector<std::string> options;
    std::string width, height, sample_rate;
  };
  const Case cases[] = {
      {{}, "320", "240", "44100"},
      {{"--size", "640x480", "--video-bitrate", "500", "--fps", "25", "--sample-rate", "48000",
        "--audio-bitrate", "128"},
       "640", "480", "48000"},
      {{"--size=641x361", "--sample-rate=22050"}, "642", "362", "22050"},
  };
  const std::string input = clip_at("in/clip.mp4");
  for (const Case& c : cases) {
    fs::remove_all(out_dir());
    fs::create_directories(out_dir());
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"-o", out_dir().string(), input});
    const ProgramResult result = run_cli(args);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_NE(result.err.find("file 1 of 1: " + input + " -> " + out("clip.mp4") + ": done"),
              std::string::npos)
        << result.err;
    expect_playable_mp4(out("clip.mp4"), c.width, c.height, c.sample_rate);
    EXPECT_EQ(video_frame_count(out("clip.mp4")), kFixtureFrames);
  }
}

TEST_F(CliConversion, ConvertsSourcesOfManyKindsKeepingEveryFrame) {
  const std::string names[] = {"h264_aac.mp4", "mpeg2.ts", "mpeg4.avi", "vp9.webm", "hevc.mkv", "theora.ogg"};
  std::vector<std::string> args = {"-o", out_dir().string()};
  for (const std::string& name : names) args.push_back(std::string(CORVANE_FIXTURE_DIR) + "/" + name);
  const ProgramResult result = run_cli(args);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  for (const std::string& name : names) {
    const std::string source = std::string(CORVANE_FIXTURE_DIR) + "/" + name;
    const std::string output = out(name.substr(0, name.rfind('.')) + ".mp4");
    std::string errors;
    EXPECT_TRUE(decodes_cleanly(output, &errors)) << output << ": " << errors;
    EXPECT_EQ(media_fields(output)["video.codec_name"], "h264") << output;
    EXPECT_EQ(video_frame_count(output), video_frame_count(source)) << output;
  }
}

TEST_F(CliConversion, ShowsOneUpdatingLineOnATerminal) {
  // Long enough to be polled while it runs.
  const std::string input = (dir_ / "in" / "clip.mp4").string();
  fs::create_directories(dir_ / "in");
  ASSERT_TRUE(make_clip(input, 8, "640x360", 30));
  const ProgramResult result =
      run_in_terminal(cli_path(), {"--size", "1280x720", "-o", out_dir().string(), input, input});
  ASSERT_EQ(result.exit_code, 0) << result.out;
  // Redrawn in place with carriage return and erase-line, then one result line per file.
  EXPECT_NE(result.out.find("\r\033[Kfile 1 of 2  clip.mp4  "), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("%"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("file 1 of 2: " + input + " -> " + out("clip.mp4") + ": done"),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("file 2 of 2: " + input + " -> " + out("clip(0).mp4") + ": done"),
            std::string::npos)
      << result.out;
}

TEST_F(CliConversion, ADumbTerminalGetsItsLineRedrawnWithoutEscapeCodes) {
  const std::string input = (dir_ / "in" / "clip.mp4").string();
  fs::create_directories(dir_ / "in");
  ASSERT_TRUE(make_clip(input, 8, "640x360", 30));
  const char* term = std::getenv("TERM");
  const std::string saved = term ? term : "";
  ::setenv("TERM", "dumb", 1);
  const ProgramResult result = run_in_terminal(cli_path(), {"--size", "1280x720", "-o", out_dir().string(), input});
  term ? ::setenv("TERM", saved.c_str(), 1) : ::unsetenv("TERM");
  ASSERT_EQ(result.exit_code, 0) << result.out;
  EXPECT_EQ(result.out.find('\033'), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("\rfile 1 of 1  clip.mp4  "), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("file 1 of 1: " + input + " -> " + out("clip.mp4") + ": done"), std::string::npos)
      << result.out;
}

TEST_F(CliConversion, NamesOutputsUniquelyAndNeverOverwrites) {
  std::ofstream(out("clip.mp4")) << "an earlier file";
  const std::string first = clip_at("a/clip.mp4");
  const std::string second = clip_at("b/clip.mkv");

  const ProgramResult result = run_cli({"-o", out_dir().string(), first, second});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(read(out("clip.mp4")), "an earlier file");
  expect_playable_mp4(out("clip(0).mp4"), "320", "240", "44100");
  expect_playable_mp4(out("clip(1).mp4"), "320", "240", "44100");
  EXPECT_NE(result.err.find(first + " -> " + out("clip(0).mp4")), std::string::npos) << result.err;
  EXPECT_NE(result.err.find(second + " -> " + out("clip(1).mp4")), std::string::npos) << result.err;

  // The same input converted into its own folder gets a new name too.
  const std::string original = read(first);
  const ProgramResult again = run_cli({"-o", (dir_ / "a").string(), first});
  ASSERT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(read(first), original);
  expect_playable_mp4((dir_ / "a" / "clip(0).mp4").string(), "320", "240", "44100");
}

TEST_F(CliConversion, RefusedFilesAreReportedAndTheOthersConverted) {
  const std::string one = clip_at("in/one.mp4");
  const std::string notes = (dir_ / "in" / "notes.txt").string();
  std::ofstream(notes) << "not a video\n";
  const std::string missing = (dir_ / "in" / "missing.mp4").string();
  const std::string no_extension = clip_at("in/clipnoext");
  const std::string two = clip_at("in/two.avi");

  const ProgramResult result = run_cli({"-o", out_dir().string(), one, notes, missing, no_extension, two});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.err.find(notes + ": refused: cannot be opened or has no video stream"), std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find(missing + ": refused: No such file or directory"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find(no_extension + ": refused: its file name has no extension"), std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("file 2 of 2: " + two), std::string::npos) << result.err;
  expect_playable_mp4(out("one.mp4"), "320", "240", "44100");
  expect_playable_mp4(out("two.mp4"), "320", "240", "44100");
  int files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(out_dir())) ++files;
  EXPECT_EQ(files, 2);
}

// An input that vanishes after it was probed fails in the worker; the batch goes on.
TEST_F(CliConversion, AFileThatFailsWhileConvertingGivesExitOne) {
  const std::string first = (dir_ / "in" / "first.mp4").string();
  fs::create_directories(dir_ / "in");
  ASSERT_TRUE(make_clip(first, 8, "640x360", 30));
  const std::string vanishing = clip_at("in/vanishing.mp4");
  const std::string last = clip_at("in/last.mp4");

  RunningProgram cli(cli_path(), {"--size", "1280x720", "-o", out_dir().string(), first, vanishing, last});
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Removed while the first file converts (it is written from its header on).
  while (fs::is_empty(out_dir()) && !cli.has_ended() && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(fs::remove(vanishing));
  const ProgramResult result = cli.wait();

  EXPECT_EQ(result.exit_code, 1) << result.err;
  EXPECT_NE(result.err.find("file 2 of 3: " + vanishing + " -> " + out("vanishing.mp4") +
                            ": FAILED (cannot open the input: No such file or directory)"),
            std::string::npos)
      << result.err;
  expect_playable_mp4(out("first.mp4"), "1280", "720", "44100");
  expect_playable_mp4(out("last.mp4"), "1280", "720", "44100");
}

TEST_F(CliConversion, ProbePrintsTheFileListTextsAndConvertsNothing) {
  const std::string input = clip_at("in/clip.mp4");
  const ProgramResult result = run_cli({"--probe", "-o", out_dir().string(), input});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  std::vector<std::string> columns;
  std::istringstream line(result.out.substr(0, result.out.find('\n')));
  for (std::string column; std::getline(line, column, '\t');) columns.push_back(column);
  ASSERT_EQ(columns.size(), 7u) << result.out;
  EXPECT_EQ(columns[0], input);
  EXPECT_EQ(columns[1], "mp4");
  EXPECT_EQ(columns[2].substr(0, 9), "00:00:02.") << columns[2];
  EXPECT_EQ(columns[3], "320*240");
  EXPECT_GT(columns[4].size(), 4u);
  EXPECT_EQ(columns[4].substr(columns[4].size() - 4), "kbps");
  EXPECT_EQ(columns[5], "25.00fps");
  EXPECT_FALSE(columns[6].empty());
  EXPECT_EQ(columns[6].find_first_not_of("-0123456789"), std::string::npos) << columns[6];
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 1);
  EXPECT_TRUE(fs::is_empty(out_dir()));
}

}  // namespace
}  // namespace corvane::test
