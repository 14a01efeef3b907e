// corvane-cli as a hostile or unlucky user runs it: closed standard
// descriptors, a log reader that quits, stop signals and SIGKILL, names with
// colons, FIFOs and devices, a full or read-only disk, names too long for the
// folder, several runs into one folder at once. Outputs are checked with
// ffprobe and ffmpeg.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <thread>

#include "cli_test.h"
#include "long_conversion.h"
#include "support/media_probe.h"

namespace corvane::test {
namespace {

namespace fs = std::filesystem;


class CliFaults : public CliTest {
 protected:
  void TearDown() override {
    if (mounted_) ::umount2(mounted_path_.c_str(), MNT_DETACH);
  }

  static void expect_whole(const std::string& path, int frames = kShortClipFrames) {
    EXPECT_EQ(video_frame_count(path), frames) << path;
    EXPECT_EQ(media_fields(path)["audio.channels"], "2") << path;
    EXPECT_EQ(decode_errors(path), "") << path;
  }
  // A small file system of its own at path (root only); false where none can be had.
  bool mount_small_disk(const fs::path& path, const char* options) {
    fs::create_directories(path);
    if (::mount("tmpfs", path.c_str(), "tmpfs", 0, options) != 0) return false;
    mounted_ = true;
    mounted_path_ = path.string();
    return true;
  }

  // A FAT file system of its own at path (root, loop devices and vfat); false where none can be had.
  bool mount_fat_disk(const fs::path& path) {
    const std::string image = (dir_ / "fat.img").string();
    fs::create_directories(path);
    if (run_program("truncate", {"-s", "8M", image}).exit_code != 0 ||
        run_program("mkfs.vfat", {image}).exit_code != 0 ||
        run_program("mount", {"-o", "loop", image, path.string()}).exit_code != 0)
      return false;
    mounted_ = true;
    mounted_path_ = path.string();
    return true;
  }

  bool mounted_ = false;
  std::string mounted_path_;
};

constexpr std::chrono::seconds kLimit{120};

TEST_F(CliFaults, ClosedStandardDescriptorsNeverBecomeOutputs) {
  const std::vector<std::vector<int>> cases = {{1, 2}, {0, 2}, {0, 1, 2}};
  const std::string clip = fixture("mpeg2.ts");  // 1 s, 25 pictures
  const std::string inputs[] = {copy_of(clip, "a.ts"), copy_of(clip, "b.ts"), copy_of(clip, "c.ts")};
  for (const auto& closed : cases) {
    std::string label;
    for (const int fd : closed) label += std::to_string(fd);
    SCOPED_TRACE("closed " + label);
    const fs::path folder = dir_ / ("out" + label);
    fs::create_directories(folder);
    ChildSetup setup;
    setup.closed_descriptors = closed;
    RunningProgram cli(cli_path(), {"--size", "160x120", "-o", folder.string(), inputs[0], inputs[1], inputs[2]},
                       setup);
    EXPECT_EQ(wait_within(cli, kLimit).exit_code, 0);
    for (const char* name : {"a.mp4", "b.mp4", "c.mp4"}) expect_whole((folder / name).string(), 25);
  }
}

TEST_F(CliFaults, ALogReaderThatQuitsStopsNothing) {
  const std::string first = copy_of(kShortClip, "first.mp4");
  const std::string second = copy_of(kShortClip, "second.mp4");
  ChildSetup setup;
  setup.errors_to_gone_reader = true;
  RunningProgram cli(cli_path(), {"--size", "160x120", "-o", (dir_ / "out").string(), first, second}, setup);
  EXPECT_EQ(wait_within(cli, kLimit).exit_code, 0);
  expect_whole(out("first.mp4"));
  expect_whole(out("second.mp4"));
}

class CliStops : public CliFaults, public ::testing::WithParamInterface<int> {
 protected:
  // Starts converting the long clip and then the short one, one after the
  // other; returns once the first output is under way (false when it never
  // got going).
  bool start_and_get_going(std::unique_ptr<RunningProgram>& cli) {
    std::vector<std::string> args = long_conversion_targets();
    const std::string long_input = copy_of(ten_second_clip(), "long.mp4");
    args.insert(args.end(),
                {"--jobs", "1", "-o", (dir_ / "out").string(), long_input, copy_of(kShortClip, "next.mp4")});
    cli = std::make_unique<RunningProgram>(cli_path(), args);
    return cli->wait_until([&] { return outputs_under_way(dir_ / "out") == 1; });
  }
};

TEST_P(CliStops, StopSignalEndsTheCurrentFileWithItsTrailer) {
  std::unique_ptr<RunningProgram> cli;
  ASSERT_TRUE(start_and_get_going(cli)) << cli->wait().err;
  ASSERT_EQ(::kill(cli->pid(), GetParam()), 0);
  const ProgramResult result = wait_within(*cli, kLimit);

  EXPECT_EQ(result.exit_code, 130) << result.err;
  EXPECT_NE(result.err.find("cancelled"), std::string::npos) << result.err;
  EXPECT_EQ(names_in(dir_ / "out"), std::vector<std::string>{"long.mp4"});
  const auto fields = media_fields(out("long.mp4"));
  EXPECT_EQ(fields.at("video.width"), "1920");
  EXPECT_EQ(fields.at("audio.channels"), "2");
  const double seconds = duration_seconds(out("long.mp4"));
  EXPECT_GT(seconds, 0.0);
  EXPECT_LT(seconds, 9.5);
  EXPECT_EQ(decode_errors(out("long.mp4")), "") << out("long.mp4");
}

INSTANTIATE_TEST_SUITE_P(Signals, CliStops, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& param_info) { return std::string(sigabbrev_np(param_info.param)); });

// Nothing can finish a file after SIGKILL: its final name stays free, and at
// most the temporary file is left.
TEST_F(CliStops, KilledConversionLeavesNothingUnderTheFinalName) {
  std::unique_ptr<RunningProgram> cli;
  ASSERT_TRUE(start_and_get_going(cli)) << cli->wait().err;
  ASSERT_EQ(::kill(cli->pid(), SIGKILL), 0);
  EXPECT_EQ(wait_within(*cli, kLimit).exit_code, 128 + SIGKILL);
  for (const std::string& name : names_in(dir_ / "out")) {
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(\.corvane-[0-9a-f]+\.part)"))) << name;
  }
}

// A second stop signal quits at once: the file being finished is removed
// rather than left half written. Stopped, the program takes both signals as
// soon as it goes on, so the second always comes while the file is still
// being finished; two of one kind would be taken as one.
TEST_F(CliStops, SecondStopSignalQuitsAtOnceLeavingNoFile) {
  std::unique_ptr<RunningProgram> cli;
  ASSERT_TRUE(start_and_get_going(cli)) << cli->wait().err;
  for (const int signal_number : {SIGSTOP, SIGINT, SIGTERM, SIGCONT}) ASSERT_EQ(::kill(cli->pid(), signal_number), 0);
  const ProgramResult result = wait_within(*cli, kLimit);
  // Ended by the second signal, not by its own exit once the file was done.
  EXPECT_TRUE(result.signal == SIGINT || result.signal == SIGTERM) << result.exit_code << ": " << result.err;
  EXPECT_EQ(names_in(dir_ / "out"), std::vector<std::string>{});
}

// A stop sent to the parent alone, while its probe process is at work on a
// long list, ends that process too, and the run ends as any stop does. The
// probe is held stopped once caught, standing for a slow disk, so that it
// cannot end of itself first.
TEST_F(CliFaults, AStopToTheParentAloneEndsItsProbeProcess) {
  constexpr int kInputs = 3000;
  const std::string clip = copy_of(kShortClip, "0.mp4");
  std::vector<std::string> args = {"-o", out_dir().string()};
  for (int i = 1; i <= kInputs; ++i) {
    args.push_back(in(std::to_string(i) + ".mp4"));
    fs::create_hard_link(clip, args.back());
  }
  RunningProgram cli(cli_path(), args);
  pid_t probe = -1;
  const bool caught = cli.wait_until([&] {
    for (const pid_t child : children_of(cli.pid()))
      if (process_name(child) == "probe") probe = child;
    return probe > 0;
  });
  if (!caught) {
    ::kill(cli.pid(), SIGKILL);
    cli.wait();
    if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one processor: the probe runs in the parent";
    FAIL() << "no probe process seen";
  }
  ASSERT_EQ(::kill(probe, SIGSTOP), 0);
  const std::vector<pid_t> children = children_of(cli.pid());
  ASSERT_EQ(::kill(cli.pid(), SIGTERM), 0);
  const ProgramResult result = wait_within(cli, std::chrono::seconds(30));

  for (const pid_t child : children) {
    EXPECT_FALSE(process_exists(child)) << child;
    ::kill(child, SIGKILL);
  }
  EXPECT_EQ(result.exit_code, 130) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(fs::is_empty(out_dir()));
}

TEST_F(CliFaults, NamesWithColonsAreFilesNotProtocols) {
  const std::vector<std::string> names = {"10:30.mp4", "Re:Zero 01.mp4", "pipe:0.mp4", "file:x.mp4"};
  std::vector<std::string> args = {"--size", "160x120", "-o", "2024:05"};
  for (const std::string& name : names) {
    copy_of(kShortClip, name);
    args.push_back(name);  // relative: the part before the colon looks like a protocol
  }
  fs::create_directories(dir_ / "in" / "2024:05");
  ChildSetup setup;
  setup.working_folder = (dir_ / "in").string();
  RunningProgram cli(cli_path(), args, setup);
  const ProgramResult result = wait_within(cli, kLimit);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  for (const std::string& name : names) expect_whole((dir_ / "in" / "2024:05" / name).string());
}

TEST_F(CliFaults, FifosAndDevicesAreRefusedAtOnce) {
  const std::string fifo = in("stream.mp4");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string device = in("zero.h264");
  fs::create_symlink("/dev/zero", device);
  const std::string good = copy_of(kShortClip, "good.mp4");
  RunningProgram cli(cli_path(), {"--size", "160x120", "-o", (dir_ / "out").string(), fifo, device, good});
  const ProgramResult result = wait_within(cli, std::chrono::seconds(30));
  EXPECT_EQ(result.exit_code, 1) << result.err;
  EXPECT_NE(result.err.find(fifo + ": refused: it is a FIFO, not a regular file"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find(device + ": refused: it is a character device, not a regular file"), std::string::npos)
      << result.err;
  EXPECT_EQ(names_in(dir_ / "out"), std::vector<std::string>{"good.mp4"});
}

// A disk that fills up or cannot be written: the entry fails naming the
// cause, leaves nothing behind, and the next file is converted when it can be.
TEST_F(CliFaults, FullOrReadOnlyDiskSaysWhyAndLeavesNothing) {
  const std::string long_input = copy_of(fixture("ten_seconds.mp4"), "long.mp4");  // about 260 KB converted
  const std::string short_input = copy_of(kShortClip, "short.mp4");                     // about 35 KB
  struct Case {
    const char* mount_options;
    const char* reason;
    bool short_converts;
  };
  const Case cases[] = {{"size=128k", "No space left on device", true},
                        {"size=1m,ro", "Read-only file system", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mount_options);
    const fs::path disk = dir_ / (std::string("disk-") + (c.short_converts ? "full" : "ro"));
    ChildSetup setup;
    std::string reason = c.reason;
    if (!mount_small_disk(disk, c.mount_options)) {
      if (!c.short_converts) continue;  // a read-only mount needs root
      setup.file_size_limit = 128 * 1024;  // no file may grow past the disk's size
      reason = "File too large";
    }
    RunningProgram cli(cli_path(), {"--size", "320x240", "-o", disk.string(), long_input, short_input}, setup);
    const ProgramResult result = wait_within(cli, kLimit);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.err.find("file 1 of 2: " + long_input + " -> " + (disk / "long.mp4").string() + ": FAILED ("),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find(reason), std::string::npos) << result.err;
    if (c.short_converts) {
      EXPECT_EQ(names_in(disk), std::vector<std::string>{"short.mp4"});
      expect_whole((disk / "short.mp4").string());
    } else {
      EXPECT_TRUE(fs::is_empty(disk));
    }
    if (mounted_) {
      ::umount2(disk.c_str(), MNT_DETACH);
      mounted_ = false;
    }
  }
}

bool valid_utf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const size_t length = lead < 0x80           ? 1
                          : (lead >> 5) == 0x6  ? 2
                          : (lead >> 4) == 0xE  ? 3
                          : (lead >> 3) == 0x1E ? 4
                                                : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

// A base name of 252 bytes fits as ".ts" but not as ".mp4", nor with "(0)":
// the name is cut at a character boundary and keeps its ending.
TEST_F(CliFaults, NamesTooLongForTheFolderAreCutToFit) {
  std::string stem = "a";
  while (stem.size() + 3 <= 252) stem += "\xe4\xb8\xad";  // a three-byte character
  stem += std::string(252 - stem.size(), 'b');
  ASSERT_EQ(stem.size(), 252u);
  fs::create_directories(dir_ / "in" / "second");
  const std::string first = copy_of(kShortClip, stem + ".ts");
  const std::string second = (dir_ / "in" / "second" / (stem + ".ts")).string();
  fs::copy_file(kShortClip, second);
  RunningProgram cli(cli_path(), {"--size", "160x120", "-o", (dir_ / "out").string(), first, second});
  const ProgramResult result = wait_within(cli, kLimit);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  const std::vector<std::string> names = names_in(dir_ / "out");
  ASSERT_EQ(names.size(), 2u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_LE(name.size(), 255u);
    EXPECT_GE(name.size(), 253u);
    EXPECT_TRUE(valid_utf8(name));
    const bool numbered = name.size() > 7 && name.compare(name.size() - 7, 7, "(0).mp4") == 0;
    const std::string kept = name.substr(0, name.size() - (numbered ? 7 : 4));
    EXPECT_EQ(stem.compare(0, kept.size(), kept), 0);
    expect_whole(out(name));
  }
  EXPECT_EQ(std::count_if(names.begin(), names.end(),
                          [](const std::string& name) { return name.find("(0).mp4") != std::string::npos; }),
            1);
}

// A FAT folder cannot hold ':' and its like in a name: the output takes '_'
// for them, said before the conversion; --to, which names the output exactly,
// is refused before anything is written.
TEST_F(CliFaults, NamesAFatFolderCannotHoldAreMendedBeforeTheConversion) {
  const fs::path disk = dir_ / "fat";
  if (!mount_fat_disk(disk))
    GTEST_SKIP() << "no FAT file system to be mounted here (needs root, mkfs.vfat, loop devices and vfat)";
  const std::string input = copy_of(kShortClip, "12:30 \"news\"?.mkv");
  const ProgramResult result = run_cli({"-o", disk.string(), input});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(names_in(disk), std::vector<std::string>{"12_30 _news__.mp4"});
  expect_whole((disk / "12_30 _news__.mp4").string());
  const size_t note = result.err.find(
      "corvane-cli: " + input +
      ": the output folder's file system (FAT) cannot hold \\ / : * ? \" < > |, control characters, bytes that are "
      "not UTF-8, or a dot or space at the end of a name: written as '12_30 _news__.mp4'\n");
  EXPECT_NE(note, std::string::npos) << result.err;
  EXPECT_LT(note, result.err.find("file 1 of 1")) << result.err;

  const std::string exact = (disk / "at 12:30.mp4").string();
  const ProgramResult to = run_cli({"--to", exact, input});
  EXPECT_EQ(to.exit_code, 1) << to.err;
  EXPECT_NE(to.err.find("cannot be made: the output folder's file system (FAT) cannot hold"), std::string::npos)
      << to.err;
  EXPECT_EQ(names_in(disk), std::vector<std::string>{"12_30 _news__.mp4"});
}

// Runs started at once on the same file into one folder: each gets a name of
// its own, and each name it reports holds its whole file.
TEST_F(CliFaults, RunsIntoOneFolderAtOnceNeverShareAName) {
  const std::string input = copy_of(kShortClip, "same.mp4");
  constexpr int kRuns = 6;
  std::vector<std::unique_ptr<RunningProgram>> runs;
  for (int i = 0; i < kRuns; ++i) {
    runs.push_back(std::make_unique<RunningProgram>(
        cli_path(), std::vector<std::string>{"--size", "160x120", "-o", (dir_ / "out").string(), input}));
  }
  std::set<std::string> reported;
  const std::regex line(R"(-> (.*): done)");
  for (auto& run : runs) {
    const ProgramResult result = wait_within(*run, kLimit);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    std::smatch match;
    ASSERT_TRUE(std::regex_search(result.err, match, line)) << result.err;
    EXPECT_TRUE(reported.insert(match[1]).second) << "reported twice: " << match[1];
  }
  EXPECT_EQ(names_in(dir_ / "out").size(), static_cast<size_t>(kRuns));
  for (const std::string& path : reported) expect_whole(path);
}

// Each file's speed is its media time over its own conversion time, also
// when several short files end between two updates of the display.
TEST_F(CliFaults, SpeedFiguresCountFromEachFilesStart) {
  constexpr int kFiles = 8;
  std::vector<std::string> args = {"--size", "160x120", "-o", (dir_ / "out").string()};
  for (int i = 0; i < kFiles; ++i) {
    args.push_back(copy_of(fixture("mpeg2.ts"), std::to_string(i) + ".ts"));  // 1 s each
  }
  RunningProgram cli(cli_path(), args);
  const ProgramResult result = wait_within(cli, kLimit);
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const std::regex speed(R"(done in \d+:\d\d \(([0-9.]+)x\))");
  int figures = 0;
  for (auto it = std::sregex_iterator(result.err.begin(), result.err.end(), speed); it != std::sregex_iterator();
       ++it) {
    ++figures;
    const double factor = std::atof((*it)[1].str().c_str());
    EXPECT_GT(factor, 0.0);
    EXPECT_LT(factor, 10000.0) << "a 1 s clip cannot convert in under 0.1 ms";
  }
  EXPECT_EQ(figures, kFiles) << result.err;
}

TEST_F(CliFaults, BitRatesBeyondTheFieldSaturate) {
  const std::string input = fixture("huge_rate.mkv");  // about 2.9 Gbit/s
  RunningProgram cli(cli_path(), {"--probe", input});
  const ProgramResult result = wait_within(cli, kLimit);
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_NE(result.out.find("\t2147483kbps\t"), std::string::npos) << result.out;
}

}  // namespace
}  // namespace corvane::test
