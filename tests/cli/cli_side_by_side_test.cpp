// corvane-cli's side-by-side batches and the ends a run can come to: the
// parent or a child killed, a name taken meanwhile, JSON output read line by
// line, temporaries left by killed runs, a file size or memory limit, an
// output folder renamed under a file, and names no terminal line should hold.
#include <gtest/gtest.h>
#include <sys/file.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "cli_test.h"
#include "support/counted_clip.h"
#include "support/media_expect.h"
#include "support/media_probe.h"

namespace corvane::test {
namespace {

namespace fs = std::filesystem;

const std::regex kTemporary(R"(\.corvane-[0-9a-f]{8}\.part)");

bool is_temporary(const std::string& name) { return std::regex_match(name, kTemporary); }

int temporaries_in(const fs::path& folder) {
  int count = 0;
  for (const std::string& name : names_in(folder)) count += is_temporary(name) ? 1 : 0;
  return count;
}

class CliSideBySide : public CliTest {
 protected:
  static void SetUpTestSuite() { ASSERT_FALSE(long_clip().empty()); }

  // Two long files side by side, slow enough to be caught in the middle.
  std::vector<std::string> two_long_at_once(const std::vector<std::string>& more = {}) {
    std::vector<std::string> args = {"--jobs", "2", "--size", "1280x720", "-o", out_dir().string(),
                                     copy_of(long_clip(), "a.mp4"), copy_of(long_clip(), "b.mp4")};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  // True once two temporaries are well under way.
  bool both_under_way() const {
    std::error_code ec;
    int going = 0;
    for (const auto& item : fs::directory_iterator(out_dir(), ec))
      going += is_temporary(item.path().filename().string()) && item.file_size(ec) > 200000 ? 1 : 0;
    return going == 2;
  }
};

// Each child converts its own file as a lone run would, whatever the parent
// probed last, and each file's result is told once.
TEST_F(CliSideBySide, EachChildConvertsItsOwnFileAtItsOwnSize) {
  struct Input {
    std::string name, size;
    double seconds;
    int width, height;
  };
  const Input inputs[] = {{"wide.mp4", "640x360", 1, 640, 360}, {"small.mp4", "160x120", 3, 160, 120}};
  std::vector<std::string> args = {"--jobs", "3", "-o", out_dir().string(), copy_of(kShortClip, "clip.mp4")};
  for (const Input& input : inputs) {
    const std::string path = (dir_ / "in" / input.name).string();
    ASSERT_TRUE(make_clip(path, input.seconds, input.size, 25));
    args.push_back(path);
  }
  const ProgramResult result = run_cli(args);
  ASSERT_EQ(result.exit_code, 0) << result.err;
  std::vector<Input> all(std::begin(inputs), std::end(inputs));
  all.push_back({"clip.mp4", "320x240", 2, 320, 240});
  for (const Input& input : all) {
    SCOPED_TRACE(input.name);
    expect_h264_aac(out(input.name), input.width, input.height, 44100);
    EXPECT_NEAR(duration_seconds(out(input.name)), input.seconds, 0.1);
    const std::string told = " -> " + out(input.name) + ": done";
    const size_t first = result.err.find(told);
    EXPECT_NE(first, std::string::npos) << result.err;
    EXPECT_EQ(result.err.find(told, first + 1), std::string::npos) << result.err;
  }
}

// Workers are made once and take file after file, each converted as a lone
// run would, whatever the worker converted before.
TEST_F(CliSideBySide, WorkersTakeFileAfterFileEachAsALoneRunWould) {
  struct Kind {
    std::string size;
    double seconds;
    int width, height, rate;
  };
  const Kind kinds[] = {{"640x360", 1, 640, 360, 30}, {"160x120", 3, 160, 120, 25}, {"320x240", 2, 320, 240, 24}};
  std::vector<std::string> args = {"--jobs", "2", "-o", out_dir().string()};
  std::vector<Kind> expected;
  for (int i = 0; i < 8; ++i) {
    const Kind& kind = kinds[i % 3];
    const std::string path = in("clip" + std::to_string(i) + ".mp4");
    ASSERT_TRUE(make_clip(path, kind.seconds, kind.size, kind.rate));
    args.push_back(path);
    expected.push_back(kind);
  }
  RunningProgram cli(cli_path(), args);
  // The processes that converted a file: each names itself after its file
  // ("file 3"); the probing process and a sanitizer's helpers do not.
  std::set<pid_t> seen;
  while (!cli.has_ended()) {
    for (const pid_t child : children_of(cli.pid()))
      if (process_name(child).rfind("file ", 0) == 0) seen.insert(child);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const ProgramResult result = cli.wait();
  ASSERT_EQ(result.exit_code, 0) << result.err;
  // Two workers; a process a file would be eight.
  EXPECT_LE(seen.size(), 2u) << result.err;
  for (int i = 0; i < 8; ++i) {
    const std::string name = "clip" + std::to_string(i) + ".mp4";
    SCOPED_TRACE(name);
    expect_h264_aac(out(name), expected[i].width, expected[i].height, 44100);
    EXPECT_NEAR(duration_seconds(out(name)), expected[i].seconds, 0.1);
    EXPECT_NE(result.err.find(" -> " + out(name) + ": done"), std::string::npos) << result.err;
  }
}

// The children take the parent's death as the end: no name ever holds half a
// file, and nothing is left for the next run to find.
TEST_F(CliSideBySide, ParentKilledLeavesNoFileUnderAFinalName) {
  RunningProgram cli(cli_path(), two_long_at_once());
  ASSERT_TRUE(cli.wait_until([&] { return both_under_way(); })) << cli.wait().err;
  const std::vector<pid_t> children = children_of(cli.pid());
  ASSERT_EQ(children.size(), 2u);
  ASSERT_EQ(::kill(cli.pid(), SIGKILL), 0);
  EXPECT_EQ(cli.wait().exit_code, 128 + SIGKILL);
  EXPECT_TRUE(eventually([&] { return !process_exists(children[0]) && !process_exists(children[1]); }));
  EXPECT_TRUE(eventually([&] { return fs::is_empty(out_dir()); })) << names_in(out_dir()).size();

  // The next run into the folder finds it as it should.
  const ProgramResult next = run_cli({"-o", out_dir().string(), copy_of(kShortClip, "c.mp4")});
  EXPECT_EQ(next.exit_code, 0) << next.err;
  EXPECT_EQ(names_in(out_dir()), std::vector<std::string>{"c.mp4"});
}

// A name taken after the batch was planned moves on to the next free one,
// as one file after the other does.
TEST_F(CliSideBySide, ANameTakenMeanwhileMovesOnToTheNextFreeOne) {
  RunningProgram cli(cli_path(), two_long_at_once());
  ASSERT_TRUE(cli.wait_until([&] { return both_under_way(); })) << cli.wait().err;
  ASSERT_TRUE(write_bytes(out("b.mp4"), "someone else's"));
  const ProgramResult result = cli.wait();
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(names_in(out_dir()), (std::vector<std::string>{"a.mp4", "b(0).mp4", "b.mp4"}));
  EXPECT_EQ(read_bytes(out("b.mp4")), "someone else's");
  EXPECT_NE(result.err.find(" -> " + out("b(0).mp4") + ": done"), std::string::npos) << result.err;
  EXPECT_NEAR(duration_seconds(out("b(0).mp4")), 30.0, 0.2);
}

// A child ended by a signal fails with the signal's name; its temporary goes
// and the rest of the batch goes on.
TEST_F(CliSideBySide, AChildEndedByASignalFailsSayingSoAndLeavesNothing) {
  // The address sanitizer of a sanitized build would take SIGSEGV for itself.
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  const std::string options = sanitizer && *sanitizer ? std::string(sanitizer) + ":handle_segv=0" : "handle_segv=0";
  ::setenv("ASAN_OPTIONS", options.c_str(), 1);
  const std::pair<int, const char*> cases[] = {{SIGKILL, "ended by signal 9 (Killed)"},
                                               {SIGSEGV, "ended by signal 11 (Segmentation fault)"}};
  for (const auto& [number, said] : cases) {
    SCOPED_TRACE(said);
    fs::remove_all(out_dir());
    fs::create_directories(out_dir());
    RunningProgram cli(cli_path(), two_long_at_once({copy_of(kShortClip, "c.mp4")}));
    ASSERT_TRUE(cli.wait_until([&] { return both_under_way(); })) << cli.wait().err;
    const std::vector<pid_t> children = children_of(cli.pid());
    ASSERT_EQ(children.size(), 2u);
    ASSERT_EQ(::kill(children[0], number), 0);
    const ProgramResult result = cli.wait();
    EXPECT_EQ(result.exit_code, 1) << result.err;
    EXPECT_NE(result.err.find(std::string(": FAILED (") + said + ")\n"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("\n2 converted, 1 failed\n"), std::string::npos) << result.err;
    EXPECT_EQ(temporaries_in(out_dir()), 0) << result.err;
    EXPECT_EQ(names_in(out_dir()).size(), 2u);
  }
}

// With --json only the parent writes, and every line it writes is one JSON
// object: a failed file says why, and the end counts each outcome apart.
TEST_F(CliSideBySide, JsonOutputIsOneObjectPerLine) {
  const std::string regressions = regressions_folder();
  const ProgramResult result =
      run_cli({"--json", "--jobs", "2", "-o", out_dir().string(), copy_of(kShortClip, "good.mp4"),
               regressions + "/broken-video-header.mp4", regressions + "/picture-too-tall-for-the-encoder.mp4"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.out, "");
  const std::vector<std::string> lines = lines_of(result.err);
  ASSERT_FALSE(lines.empty());
  for (const std::string& line : lines) {
    EXPECT_TRUE(line.size() > 2 && line.front() == '{' && line.back() == '}' &&
                line.find("\"event\":") != std::string::npos)
        << line;
  }
  const auto has_line = [&](const std::string& part) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
  };
  EXPECT_TRUE(has_line("\"event\":\"refused\"")) << result.err;
  EXPECT_TRUE(has_line("\"status\":\"failed\",\"seconds\":")) << result.err;
  EXPECT_TRUE(has_line("\"reason\":\"the encoder refused: ")) << result.err;
  EXPECT_EQ(lines.back(),
            "{\"event\":\"end\",\"files\":2,\"converted\":1,\"failed\":1,\"cancelled\":0,\"not_started\":0,"
            "\"refused\":1}");
}

// Temporaries that no live process holds (a killed run's) go when a run
// writes into their folder; one being written stays, and so does any other name.
TEST_F(CliSideBySide, StaleTemporariesGoAndLiveOnesStay) {
  const std::string stale = out(".corvane-0000abcd.part");
  const std::string live = out(".corvane-0000beef.part");
  const std::string other = out(".corvane-notours.part");
  for (const std::string& path : {stale, live, other}) ASSERT_TRUE(write_bytes(path, "half a file"));
  const int held = ::open(live.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  for (const char* jobs : {"1", "2"}) {
    SCOPED_TRACE(jobs);
    ASSERT_TRUE(write_bytes(stale, "half a file"));
    const ProgramResult result =
        run_cli({"--jobs", jobs, "-o", out_dir().string(), copy_of(kShortClip, "x.mp4"), copy_of(kShortClip, "y.mp4")});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(live));
    EXPECT_TRUE(fs::exists(other));
    fs::remove(out("x.mp4"));
    fs::remove(out("y.mp4"));
  }
  ::close(held);
}

// A file size limit below an output: that file fails saying so and leaves
// nothing; the next, small one is converted.
TEST_F(CliSideBySide, AFileSizeLimitFailsOnlyTheLargeFile) {
  const std::string large = copy_of(fixture("ten_seconds.mp4"), "large.mp4");  // about 260 KB converted
  const std::string small = copy_of(kShortClip, "small.mp4");                   // about 35 KB
  for (const char* jobs : {"1", "2"}) {
    SCOPED_TRACE(jobs);
    fs::remove_all(out_dir());
    fs::create_directories(out_dir());
    ChildSetup setup;
    setup.file_size_limit = 128 * 1024;
    RunningProgram cli(cli_path(), {"--jobs", jobs, "--size", "320x240", "-o", out_dir().string(), large, small},
                       setup);
    const ProgramResult result = cli.wait();
    EXPECT_EQ(result.exit_code, 1) << result.err;
    EXPECT_NE(result.err.find(large + " -> " + out("large.mp4") + ": FAILED (") , std::string::npos) << result.err;
    EXPECT_NE(result.err.find("File too large)"), std::string::npos) << result.err;
    EXPECT_EQ(names_in(out_dir()), std::vector<std::string>{"small.mp4"});
    EXPECT_EQ(video_frame_count(out("small.mp4")), 50);
  }
}

// The output folder renamed under a file being written: the file still
// reaches it, whole.
TEST_F(CliSideBySide, ARenamedOutputFolderStillGetsItsFile) {
  const std::string input = copy_of(long_clip(), "a.mp4");
  fs::last_write_time(input, fs::last_write_time(input) - std::chrono::hours(24));
  RunningProgram cli(cli_path(), {"--size", "1280x720", "-o", out_dir().string(), input});
  ASSERT_TRUE(cli.wait_until([&] { return temporaries_in(out_dir()) == 1; })) << cli.wait().err;
  const fs::path moved = dir_ / "moved";
  fs::rename(out_dir(), moved);
  const ProgramResult result = cli.wait();
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(names_in(moved), std::vector<std::string>{"a.mp4"});
  EXPECT_NEAR(duration_seconds((moved / "a.mp4").string()), 30.0, 0.2);
  EXPECT_EQ(decode_errors((moved / "a.mp4").string()), "");
  EXPECT_EQ(fs::last_write_time(moved / "a.mp4"), fs::last_write_time(input));  // its date kept too
}

// Control characters in a name are quoted as ls quotes them: each report
// stays on its line, and --probe keeps its columns.
TEST_F(CliSideBySide, NamesWithControlCharactersStayOnTheirLine) {
  const std::string input = copy_of(kShortClip, "two\nlines\t\033[31m.mp4");
  const std::string shown = (dir_ / "in").string() + "/two'$'\\n''lines'$'\\t\\033''[31m.mp4";
  const ProgramResult converted = run_cli({"-o", out_dir().string(), input});
  EXPECT_EQ(converted.exit_code, 0) << converted.err;
  EXPECT_EQ(lines_of(converted.err).size(), 1u) << converted.err;
  EXPECT_EQ(converted.err.rfind("file 1 of 1: '" + shown + "' -> ", 0), 0u) << converted.err;
  EXPECT_EQ(converted.err.find('\033'), std::string::npos);
  EXPECT_TRUE(fs::exists(out("two\nlines\t\033[31m.mp4")));

  const ProgramResult probed = run_cli({"--probe", input});
  EXPECT_EQ(probed.exit_code, 0);
  EXPECT_EQ(lines_of(probed.out).size(), 1u) << probed.out;
  EXPECT_EQ(std::count(probed.out.begin(), probed.out.end(), '\t'), 6) << probed.out;
}

// A header that claims 30 hours for a 2-second file: the speed counts what
// was converted.
TEST_F(CliSideBySide, TheSpeedCountsTheMediaConverted) {
  std::string bytes = read_bytes(kShortClip);
  const size_t box = bytes.find("mvhd");
  ASSERT_NE(box, std::string::npos);
  ASSERT_EQ(bytes[box + 4], 0);  // version 0: 32-bit fields
  const auto field = [&](size_t at) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[box + at + i]);
    return value;
  };
  const uint32_t claimed = field(16) * 30 * 3600;  // time scale times 30 hours
  for (int i = 0; i < 4; ++i) bytes[box + 20 + i] = static_cast<char>(claimed >> (24 - 8 * i));
  const std::string input = (dir_ / "in" / "claims.mp4").string();
  ASSERT_TRUE(write_bytes(input, bytes));
  ASSERT_GT(duration_seconds(input), 100000);

  const ProgramResult result = run_cli({"-o", out_dir().string(), input});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  std::smatch match;
  ASSERT_TRUE(std::regex_search(result.err, match, std::regex(R"(done in \d+:\d\d \(([0-9.]+)x\))"))) << result.err;
  EXPECT_LT(std::atof(match[1].str().c_str()), 2000.0) << result.err;
  EXPECT_NEAR(duration_seconds(out("claims.mp4")), 2.0, 0.1);
}

// Memory that runs out says so, in place of a library's vaguer words; the
// batch goes on and nothing crashes.
TEST_F(CliSideBySide, OutOfMemorySaysSo) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer needs more address space than the limit leaves";
#endif
  // From too little to start a conversion to enough for some of it: every
  // way it ends short of memory says so.
  int short_of_memory = 0;
  for (const long megabytes : {250, 300, 400, 600}) {
    SCOPED_TRACE(megabytes);
    ChildSetup setup;
    setup.address_space_limit = megabytes * 1024 * 1024;
    RunningProgram cli(cli_path(), {"-o", out_dir().string(), copy_of(long_clip(), "a.mp4"),
                                    copy_of(kShortClip, "b.mp4")}, setup);
    const ProgramResult result = cli.wait();
    EXPECT_TRUE(result.exit_code == 0 || result.exit_code == 1) << result.exit_code << result.err;
    for (const std::string& line : lines_of(result.err)) {
      if (line.find(": FAILED (") == std::string::npos && line.find("could not be started") == std::string::npos &&
          line.find(": refused: ") == std::string::npos)
        continue;
      ++short_of_memory;
      EXPECT_NE(line.find("out of memory"), std::string::npos) << line;
    }
    EXPECT_EQ(temporaries_in(out_dir()), 0);
    fs::remove_all(out_dir());
    fs::create_directories(out_dir());
  }
  EXPECT_GE(short_of_memory, 1);
}

// Stamps and durations without the flags: where the key frames fall may differ.
std::string stamps_only(const std::string& packets) {
  std::string out;
  std::istringstream in(packets);
  for (std::string line; std::getline(in, line);) out += line.substr(0, line.rfind(',')) + "\n";
  return out;
}

// A long file on two processors, the whole machine, is cut into two
// one-thread chunks: every picture comes once and in order, with the timing
// and the sound of the file converted whole. Two such files on four
// processors, each given two of them in a batch, are converted whole.
TEST_F(CliSideBySide, ALongFileOnFewProcessorsIsCutIntoChunksButNotInABatch) {
  const std::string processors = first_processors(4);
  if (processors.empty()) GTEST_SKIP() << "fewer than four processors";
  if (!fs::exists("/usr/bin/taskset")) GTEST_SKIP() << "no taskset";
  constexpr int kSeconds = 62;
  const std::string source = in("long.mp4");
  ASSERT_TRUE(make_counted_clip(source, kSeconds));
  const auto run_on = [&](const std::string& cpus, const fs::path& folder, std::vector<std::string> inputs) {
    fs::create_directories(folder);
    std::vector<std::string> args = {"-c", cpus, cli_path(), "--video-bitrate", "500", "-o", folder.string()};
    args.insert(args.end(), inputs.begin(), inputs.end());
    const ProgramResult result = run_program("/usr/bin/taskset", args);
    EXPECT_EQ(result.exit_code, 0) << result.err;
  };
  const fs::path lone_dir = dir_ / "lone", batch_dir = dir_ / "batch";
  run_on(first_processors(2), out_dir(), {copy_of(source, "a.mp4")});
  run_on(processors, batch_dir, {copy_of(source, "b.mp4"), copy_of(source, "c.mp4")});
  fs::create_directories(lone_dir);
  const ProgramResult lone = run_cli({"--cores", "1", "--video-bitrate", "500", "-o", lone_dir.string(), source});
  ASSERT_EQ(lone.exit_code, 0) << lone.err;
  const std::string whole = (lone_dir / "long.mp4").string();
  const std::string whole_packets = video_packets(whole);
  const std::string whole_sound = sound_digest(whole);
  // A chunk begins with a key frame at the first source key frame past half
  // the file, 32 s, where the whole file's encoder placed none.
  const long join = 32000;
  const std::vector<long> whole_keys = key_times(whole_packets);
  EXPECT_EQ(std::find(whole_keys.begin(), whole_keys.end(), join), whole_keys.end());
  for (const fs::path& output : {fs::path(out("a.mp4")), batch_dir / "b.mp4", batch_dir / "c.mp4"}) {
    SCOPED_TRACE(output.string());
    EXPECT_EQ(decode_errors(output.string()), "");
    const std::string packets = video_packets(output.string());
    const std::vector<long> keys = key_times(packets);
    const bool cut = output.filename() == "a.mp4";
    EXPECT_EQ(std::find(keys.begin(), keys.end(), join) != keys.end(), cut) << packets.substr(0, 400);
    EXPECT_EQ(stamps_only(packets), stamps_only(whole_packets));
    EXPECT_EQ(sound_digest(output.string()), whole_sound);
    const std::vector<int> levels = picture_levels(output.string());
    ASSERT_EQ(levels.size(), static_cast<size_t>(kSeconds * 30));
    for (size_t n = 0; n < levels.size(); ++n)
      ASSERT_NEAR(levels[n], 20 + static_cast<int>(3 * n % 201), 2) << "picture " << n;
  }
}

}  // namespace
}  // namespace corvane::test
