// corvane-cli converting real files: targets, output names, refused inputs,
// --probe and Ctrl-C. Outputs are checked with ffprobe and ffmpeg.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "cli_test.h"
#include "long_conversion.h"
#include "support/media_expect.h"
#include "support/media_probe.h"

namespace corvane::test {
namespace {

namespace fs = std::filesystem;

using CliConversion = CliTest;

TEST_F(CliConversion, ConvertsWithTheSourceOrTheGivenTargets) {
  struct Case {
    std::vector<std::string> options;
    int width, height, sample_rate;
  };
  // The first case gives no targets and expects the source's own 320x240 and 44100 Hz. The last
  // one uses the --name=value spelling and an odd size: 641x361 comes out as 642x362, each side
  // rounded up to the next even number, as H.264 with 4:2:0 colour needs even sides.
  const Case cases[] = {
      {{}, 320, 240, 44100},
      {{"--size", "640x480", "--video-bitrate", "500", "--fps", "25", "--sample-rate", "48000",
        "--audio-bitrate", "128"},
       640, 480, 48000},
      {{"--size=641x361", "--sample-rate=22050"}, 642, 362, 22050},
  };
  const std::string input = clip_at("in/clip.mp4");
  for (const Case& c : cases) {
    // The folder is emptied for each case. With the previous clip.mp4 still there, the next output
    // would be named clip(0).mp4 and the checks below would read the wrong file.
    fs::remove_all(out_dir());
    fs::create_directories(out_dir());
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"-o", out_dir().string(), input});
    const ProgramResult result = run_cli(args);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_NE(result.err.find("file 1 of 1: " + input + " -> " + out("clip.mp4") + ": done"),
              std::string::npos)
        << result.err;
    expect_h264_aac(out("clip.mp4"), c.width, c.height, c.sample_rate);
    // The frame count holds for the case with --fps 25 as well, because the clip already runs at
    // 25 frames a second. Another rate in the table would need its own expected count.
    EXPECT_EQ(video_frame_count(out("clip.mp4")), kShortClipFrames);
  }
}

TEST_F(CliConversion, ConvertsSourcesOfManyKindsKeepingEveryFrame) {
  std::vector<std::string> args = {"-o", out_dir().string()};
  for (const std::string& name : source_kinds()) args.push_back(fixture(name));
  const ProgramResult result = run_cli(args);
  // A failed exit status does not end the test here, so the loop below can still show which source
  // went wrong.
  EXPECT_EQ(result.exit_code, 0) << result.err;
  for (const std::string& name : source_kinds()) {
    const std::string source = fixture(name);
    // Just the last extension is replaced, so a name like x.y.mkv would become x.y.mp4. This
    // expects the names from source_kinds() to differ before their extensions; two equal ones
    // would make the second output x(0).mp4.
    const std::string output = out(name.substr(0, name.rfind('.')) + ".mp4");
    EXPECT_EQ(decode_errors(output), "") << output;
    EXPECT_EQ(media_fields(output)["video.codec_name"], "h264") << output;
    EXPECT_EQ(video_frame_count(output), video_frame_count(source)) << output;
  }
}

TEST_F(CliConversion, ShowsOneUpdatingLineOnATerminal) {
  const std::string input = clip_at("in/clip.mp4", ten_second_clip());
  // One job is asked for because two at once show a different line, "files 0 of 2 done". Giving
  // the same input twice yields two result lines and makes the second output clip(0).mp4. The long
  // clip and the larger size give the progress line time to appear.
  const ProgramResult result =
      run_in_terminal(cli_path(), {"--jobs", "1", "--size", "1280x720", "-o", out_dir().string(), input, input});
  ASSERT_EQ(result.exit_code, 0) << result.out;
  // One file after the other: redrawn in place with carriage return and erase-line, then one result line per file.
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
  const std::string input = clip_at("in/clip.mp4", ten_second_clip());
  const char* term = std::getenv("TERM");
  // The value is copied before setenv, which may invalidate the pointer getenv returned. After
  // that the pointer serves just to tell a variable that was unset from one that was empty.
  const std::string saved = term ? term : "";
  ::setenv("TERM", "dumb", 1);
  const ProgramResult result = run_in_terminal(cli_path(), {"--size", "1280x720", "-o", out_dir().string(), input});
  // TERM is put back before the first assertion, since a failing ASSERT returns at once and would
  // leave "dumb" set for later tests in this process.
  term ? ::setenv("TERM", saved.c_str(), 1) : ::unsetenv("TERM");
  ASSERT_EQ(result.exit_code, 0) << result.out;
  // One escape byte anywhere in the output fails this, result lines included; the redraw has to
  // manage with a carriage return alone.
  EXPECT_EQ(result.out.find('\033'), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("\rfile 1 of 1  clip.mp4  "), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("file 1 of 1: " + input + " -> " + out("clip.mp4") + ": done"), std::string::npos)
      << result.out;
}

TEST_F(CliConversion, NamesOutputsUniquelyAndNeverOverwrites) {
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // program starts. It occupies clip.mp4, which moves the two inputs of the same stem on to
  // clip(0).mp4 and clip(1).mp4, in argument order.
  std::ofstream(out("clip.mp4")) << "an earlier file";
  const std::string first = clip_at("a/clip.mp4");
  const std::string second = clip_at("b/clip.mkv");

  const ProgramResult result = run_cli({"-o", out_dir().string(), first, second});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(read_bytes(out("clip.mp4")), "an earlier file");
  expect_h264_aac(out("clip(0).mp4"), 320, 240, 44100);
  expect_h264_aac(out("clip(1).mp4"), 320, 240, 44100);
  EXPECT_NE(result.err.find(first + " -> " + out("clip(0).mp4")), std::string::npos) << result.err;
  EXPECT_NE(result.err.find(second + " -> " + out("clip(1).mp4")), std::string::npos) << result.err;

  // The same input converted into its own folder gets a new name too.
  const std::string original = read_bytes(first);
  // Here clip.mp4 in the output folder is the input itself, so writing to the plain name would
  // destroy the source while it is being read. The bytes saved beforehand show that it stays
  // untouched.
  const ProgramResult again = run_cli({"-o", (dir_ / "a").string(), first});
  ASSERT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(read_bytes(first), original);
  expect_h264_aac((dir_ / "a" / "clip(0).mp4").string(), 320, 240, 44100);
}

TEST_F(CliConversion, RefusedFilesAreReportedAndTheOthersConverted) {
  const std::string one = clip_at("in/one.mp4");
  const std::string notes = (dir_ / "in" / "notes.txt").string();
  std::ofstream(notes) << "not a video\n";
  const std::string missing = (dir_ / "in" / "missing.mp4").string();
  const std::string no_extension = clip_at("in/clipnoext");
  const std::string two = clip_at("in/two.avi");

  const ProgramResult result = run_cli({"-o", out_dir().string(), one, notes, missing, no_extension, two});
  // One refused input is enough for exit status 1, even though the other conversions succeed.
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.err.find(notes + ": refused: cannot be opened as a media file"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find(missing + ": refused: No such file or directory"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find(no_extension + ": refused: its file name has no extension"), std::string::npos)
      << result.err;
  // Refused inputs do not count in the numbering: five are given, three are refused, and two.avi
  // is therefore file 2 of 2 rather than 5 of 5.
  EXPECT_NE(result.err.find("file 2 of 2: " + two), std::string::npos) << result.err;
  expect_h264_aac(out("one.mp4"), 320, 240, 44100);
  expect_h264_aac(out("two.mp4"), 320, 240, 44100);
  EXPECT_EQ(names_in(out_dir()).size(), 2u);
}

// An input that vanishes after it was probed fails in the worker; the batch
// (one file after the other) goes on.
TEST_F(CliConversion, AFileThatFailsWhileConvertingGivesExitOne) {
  const std::string first = clip_at("in/first.mp4", ten_second_clip());
  const std::string vanishing = clip_at("in/vanishing.mp4");
  const std::string last = clip_at("in/last.mp4");

  // With a single job the second input has to wait until the first is done, which leaves time to
  // delete it. The ten-second clip and the larger size lengthen that wait.
  RunningProgram cli(cli_path(),
                     {"--jobs", "1", "--size", "1280x720", "-o", out_dir().string(), first, vanishing, last});
  // Removed while the first file converts (it is written from its header on).
  cli.wait_until([&] { return !fs::is_empty(out_dir()); });
  ASSERT_TRUE(fs::remove(vanishing));
  const ProgramResult result = cli.wait();

  EXPECT_EQ(result.exit_code, 1) << result.err;
  // Unlike an input refused at the start, this one was already accepted and keeps its place in the
  // count: file 2 of 3, reported as FAILED with the system's reason.
  EXPECT_NE(result.err.find("file 2 of 3: " + vanishing + " -> " + out("vanishing.mp4") +
                            ": FAILED (cannot open the input: No such file or directory)"),
            std::string::npos)
      << result.err;
  expect_h264_aac(out("first.mp4"), 1280, 720, 44100);
  expect_h264_aac(out("last.mp4"), 1280, 720, 44100);
}

TEST_F(CliConversion, ProbePrintsTheFileListTextsAndConvertsNothing) {
  const std::string input = clip_at("in/clip.mp4");
  const ProgramResult result = run_cli({"--probe", "-o", out_dir().string(), input});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  std::vector<std::string> columns;
  // Only the first line is split, at its tabs; the newline count further down makes sure that
  // there is no second line.
  std::istringstream line(result.out.substr(0, result.out.find('\n')));
  for (std::string column; std::getline(line, column, '\t');) columns.push_back(column);
  // This must stop the test on a mismatch, because the checks below index columns 0 to 6 directly.
  ASSERT_EQ(columns.size(), 7u) << result.out;
  EXPECT_EQ(columns[0], input);
  EXPECT_EQ(columns[1], "mp4");
  // Nine characters cover the time up to the decimal point, so the clip must last two seconds and
  // some fraction, whose digits are left open.
  EXPECT_EQ(columns[2].substr(0, 9), "00:00:02.") << columns[2];
  EXPECT_EQ(columns[3], "320*240");
  // More than four characters means that something stands in front of the "kbps" ending checked
  // next; the figure itself is not fixed.
  EXPECT_GT(columns[4].size(), 4u);
  EXPECT_EQ(columns[4].substr(columns[4].size() - 4), "kbps");
  EXPECT_EQ(columns[5], "25.00fps");
  EXPECT_FALSE(columns[6].empty());
  EXPECT_EQ(columns[6].find_first_not_of("-0123456789"), std::string::npos) << columns[6];
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 1);
  // An output folder is given on purpose: --probe has to leave it empty even then.
  EXPECT_TRUE(fs::is_empty(out_dir()));
}

// The tracks reach the conversions run side by side in other processes too.
TEST_F(CliConversion, AllTracksKeepsEverySoundTrackAndTextSubtitleAndSaysWhatIsLeftOut) {
  std::vector<std::string> inputs;
  for (const char* name : {"in/a.mkv", "in/b.mkv"}) {
    inputs.push_back((dir_ / name).string());
    fs::copy_file(fixture("tracks.mkv"), inputs.back());
  }
  std::vector<std::string> args = {"--all-tracks", "--no-keep-date", "--jobs", "2", "-o", out_dir().string()};
  args.insert(args.end(), inputs.begin(), inputs.end());
  const ProgramResult result = run_cli(args);
  ASSERT_EQ(result.exit_code, 0) << result.err;
  for (const std::string& input : inputs) {
    EXPECT_NE(result.err.find(input + ": picture subtitles (hdmv_pgs_subtitle) are left out"), std::string::npos)
        << result.err;
  }
  for (const char* name : {"a.mp4", "b.mp4"}) {
    // The list is compared whole and in order, so a lost, added or moved stream fails. The text
    // subtitle arrives as mov_text, the MP4 form, and the picture subtitle named in the message
    // above has no entry.
    EXPECT_EQ(stream_codecs(out(name)), (std::vector<std::string>{"h264", "aac", "aac", "mov_text", "bin_data"}))
        << name;
    // English comes first here although the JSON probe of the same fixture lists French first.
    // English is the track marked as default there, so the order in the output differs from the
    // order in that list.
    EXPECT_EQ(probe_value({"-select_streams", "a", "-show_entries", "stream_tags=language"}, out(name)), "eng\nfre");
  }
}

TEST_F(CliConversion, ProbeJsonListsTheSoundTracksSubtitlesAndChapters) {
  const ProgramResult result = run_cli({"--probe", "--json", fixture("tracks.mkv")});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  // Three fragments, each made of adjacent literals that the compiler joins; the commas after the
  // closing quotes separate them. Dropping such a comma would merge two fragments into one that is
  // not in the output. The first two stop in the middle of an object, which leaves the fields
  // after that point unchecked.
  const std::string expected[] = {
      R"("sound_tracks":[{"codec":"aac","language":"fre","default":false,"commentary":true,)"
      R"("hearing_impaired":false,"visual_impaired":false,"forced":false},)"
      R"({"codec":"aac","language":"eng","default":true,"commentary":false,)",
      R"("subtitles":[{"codec":"subrip","language":"spa","default":false,"commentary":false,)"
      R"("hearing_impaired":true,"visual_impaired":false,"forced":false,"picture":false},)"
      R"({"codec":"hdmv_pgs_subtitle","language":"ger",)",
      R"("picture":true}],"chapters":3})"};
  for (const std::string& part : expected) {
    EXPECT_NE(result.out.find(part), std::string::npos) << part << "\n" << result.out;
  }
}

// A list of names each ended by a NUL byte (find -print0) with --null: each
// file becomes its own output, a name with a line end in it included.
TEST_F(CliConversion, NulSeparatedListsGiveEachFileItsOwnOutput) {
  struct Listed {
    std::string input, output;
    int width, height;
  };
  // The three sources have different picture sizes, so an output made from the wrong input shows
  // up by its width and height. All are copied to .mkv names, whatever their container, and the
  // last name holds a real line end.
  const Listed listed[] = {{copy_of(kShortClip, "c1.mkv"), "c1.mp4", 320, 240},
                           {copy_of(fixture("mpeg4.avi"), "c2.mkv"), "c2.mp4", 176, 144},
                           {copy_of(fixture("hevc.mkv"), "two\nlines.mkv"), "two\nlines.mp4", 160, 120}};
  for (const char* null : {"--null", "-0"}) {
    SCOPED_TRACE(null);
    fs::remove_all(out_dir());
    fs::create_directories(out_dir());
    // The shell takes the program's path as $0, the option as $1 and the folder as $2; after the
    // shift, "$@" holds just the inputs. printf repeats its format for each of them, writing the
    // name and a NUL byte, and the final "-" makes the program read that list from its standard
    // input. The doubled backslashes leave \0 for printf to interpret.
    std::vector<std::string> args = {"-c", "n=$1 o=$2; shift 2; printf '%s\\0' \"$@\" | \"$0\" \"$n\" -o \"$o\" -",
                                     cli_path(), null, out_dir().string()};
    for (const Listed& file : listed) args.push_back(file.input);
    const ProgramResult result = run_program("/bin/sh", args);
    // A pipeline's status is that of its last command, so this is the program's own exit code and
    // not printf's.
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(names_in(out_dir()), (std::vector<std::string>{"c1.mp4", "c2.mp4", "two\nlines.mp4"}));
    for (const Listed& file : listed) {
      expect_h264_aac(out(file.output), file.width, file.height, 44100);
      EXPECT_NEAR(duration_seconds(out(file.output)), duration_seconds(file.input), 0.1) << file.output;
    }
  }
}

// More processors than the machine has would only make threads wait for
// each other: the plan is for the machine's, and the run says so.
TEST_F(CliConversion, CoresBeyondTheMachineAreCappedAndSaid) {
  const std::string input = copy_of(ten_second_clip(), "long.mp4");
  // Runs one conversion with the given --cores value and returns the highest number of threads
  // seen together with the error text. The peak comes from repeated samples, so a thread that
  // lives very briefly can be missed.
  const auto most_threads = [&](const std::string& cores) {
    RunningProgram cli(cli_path(),
                       {"--jobs", "1", "--cores", cores, "--size", "1280x720", "-o", out_dir().string(), input});
    size_t most = 0;
    cli.wait_until([&] {
      std::error_code ec;
      size_t threads = 0;
      // Linux keeps one entry per thread in /proc/<pid>/task. The error_code forms are used
      // because the process may end during the listing; the loop then stops instead of throwing.
      for (auto it = fs::directory_iterator("/proc/" + std::to_string(cli.pid()) + "/task", ec);
           !ec && it != fs::directory_iterator(); it.increment(ec))
        ++threads;
      most = std::max(most, threads);
      // The condition is never met on purpose: the wait serves to take samples while the program
      // runs.
      return false;
    });
    const ProgramResult result = cli.wait();
    EXPECT_EQ(result.exit_code, 0) << result.err;
    // Removed so that the second run gets long.mp4 again instead of long(0).mp4.
    fs::remove(out("long.mp4"));
    return std::make_pair(most, result.err);
  };
  const auto [capped_threads, capped_err] = most_threads("1024");
  std::smatch said;
  // The matches in said point into capped_err, so that string has to stay alive and unchanged as
  // long as they are read.
  ASSERT_TRUE(std::regex_search(capped_err, said,
                                std::regex("corvane-cli: --cores 1024: this machine has (\\d+) processors; "
                                           "planning for (\\d+)\n")))
      << capped_err;
  EXPECT_EQ(said[1], said[2]);
  // As many threads as a plan for the machine's processors, not hundreds.
  const auto [planned_threads, planned_err] = most_threads(said[1]);
  // Asking for exactly the machine's number is not beyond it, so the message about --cores must be
  // absent.
  EXPECT_EQ(planned_err.find("--cores"), std::string::npos) << planned_err;
  // The margin of four allows for differences between two sampled peaks: if the planned run shows
  // 20 threads, the capped one may show up to 24.
  EXPECT_LE(capped_threads, planned_threads + 4);
}

// A path that is not UTF-8 shows with U+FFFD in the JSON text, and its bytes
// come along in hexadecimal: opened again from them, it is the same file.
TEST_F(CliConversion, JsonPathsThatAreNotUtf8CanBeOpenedAgain) {
  // Neither byte is valid UTF-8 here: 0xE9 would have to be followed by continuation bytes but a
  // space comes next, and 0xFF does not occur in UTF-8 at all.
  const std::string input = copy_of(kShortClip, "caf\xe9 \xff.mkv");
  // Reads the field's "_bytes" companion and turns each pair of hex digits back into one byte:
  // "636166e9" gives c, a, f and 0xE9. Without such a field the result is an empty string, which
  // matches none of the paths expected below.
  const auto bytes_of = [](const std::string& line, const std::string& field) {
    std::smatch hex;
    if (!std::regex_search(line, hex, std::regex("\"" + field + "_bytes\":\"([0-9a-f]*)\""))) return std::string();
    const std::string digits = hex[1].str();
    std::string bytes;
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
      bytes += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
    return bytes;
  };
  const ProgramResult probed = run_cli({"--probe", "--json", input});
  ASSERT_EQ(probed.exit_code, 0) << probed.err;
  // Each of the two bad bytes becomes its own U+FFFD, written EF BF BD in UTF-8, and the space
  // between them stays.
  EXPECT_NE(probed.out.find("\"path\":\"" + dir_.string() + "/in/caf\xEF\xBF\xBD \xEF\xBF\xBD.mkv\""),
            std::string::npos)
      << probed.out;
  EXPECT_EQ(bytes_of(probed.out, "path"), input);

  const ProgramResult converted = run_cli({"--json", "-o", out_dir().string(), input});
  ASSERT_EQ(converted.exit_code, 0) << converted.err;
  // The text is cut at the first "file" event, so that the fields are taken from there on and not
  // from anything printed earlier.
  const std::string line = converted.err.substr(converted.err.find("{\"event\":\"file\""));
  EXPECT_EQ(bytes_of(line, "input"), input);
  const std::string output = bytes_of(line, "output");
  // The output name keeps the input's raw bytes; the replacement characters belong to the JSON
  // text and must not reach the disk.
  EXPECT_EQ(output, out("caf\xe9 \xff.mp4"));
  expect_h264_aac(output, 320, 240, 44100);
  // A UTF-8 path has no bytes field.
  const ProgramResult plain = run_cli({"--probe", "--json", kShortClip});
  EXPECT_EQ(plain.out.find("_bytes"), std::string::npos) << plain.out;
}

// Several files at once: names reserved up front stay unique, a file that
// fails does not stop the others, and the exit status covers the batch.
TEST_F(CliConversion, JobsConvertSeveralFilesAtOnceWithUniqueNames) {
  const std::string first = clip_at("in/first.mp4", ten_second_clip());
  const std::string second = clip_at("in/second/first.mkv");
  // The second input gets the long clip's content under an .mkv name. Both starting conversions
  // are thus long, which keeps the third waiting, and they share the stem "first", which forces a
  // numbered name.
  fs::copy_file(first, second, fs::copy_options::overwrite_existing);
  const std::string vanishing = clip_at("in/vanishing.mp4");
  const std::string a = clip_at("a/clip.mp4");
  const std::string b = clip_at("b/clip.avi");

  RunningProgram cli(cli_path(), {"--jobs", "2", "-o", out_dir().string(), first, second, vanishing, a, b});
  // Removed while the first two convert: its own conversion begins only after one of them ends.
  cli.wait_until([&] { return !fs::is_empty(out_dir()); });
  ASSERT_TRUE(fs::remove(vanishing));
  const ProgramResult result = cli.wait();

  EXPECT_EQ(result.exit_code, 1) << result.err;
  // The number is the place among the inputs given, 3 of 5, whatever the order in which
  // conversions end.
  EXPECT_NE(result.err.find("file 3 of 5: " + vanishing + " -> " + out("vanishing.mp4") + ": FAILED"),
            std::string::npos)
      << result.err;
  struct Converted {
    std::string input, name;
    int width, height;
  };
  // Names follow the order of the arguments and not the order of finishing: for each shared stem
  // the earlier input has the plain name and the later one "(0)".
  const Converted converted[] = {{first, "first.mp4", 640, 360},
                                 {second, "first(0).mp4", 640, 360},
                                 {a, "clip.mp4", 320, 240},
                                 {b, "clip(0).mp4", 320, 240}};
  for (const auto& [input, name, width, height] : converted) {
    EXPECT_NE(result.err.find(input + " -> " + out(name) + ": done"), std::string::npos) << result.err;
    expect_h264_aac(out(name), width, height, 44100);
    EXPECT_EQ(video_frame_count(out(name)), video_frame_count(input)) << name;
    const double seconds = duration_seconds(out(name));
    const double source = duration_seconds(input);
    EXPECT_NEAR(seconds, source, 0.1) << name;
  }
  // The name reserved for the failed file must not remain behind as an empty or partial output.
  EXPECT_FALSE(fs::exists(out("vanishing.mp4")));
}

TEST_F(CliConversion, JobsShowOneLineForTheWholeBatchOnATerminal) {
  const std::string input = clip_at("in/clip.mp4", ten_second_clip());
  const ProgramResult result =
      run_in_terminal(cli_path(), {"--jobs", "2", "-o", out_dir().string(), input, input});
  ASSERT_EQ(result.exit_code, 0) << result.out;
  // Both jobs share a single line that counts finished files; "0 of 2" has to be shown while both
  // are still converting.
  EXPECT_NE(result.out.find("\r\033[Kfiles 0 of 2 done, 2 at once  "), std::string::npos) << result.out;
  // The two result lines are searched for separately, because either conversion may end first; the
  // output name tells them apart.
  EXPECT_NE(result.out.find(input + " -> " + out("clip.mp4") + ": done"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find(input + " -> " + out("clip(0).mp4") + ": done"), std::string::npos) << result.out;
}

TEST_F(CliConversion, CtrlCEndsEveryRunningFileWithItsTrailerAndBeginsNoOther) {
  const std::string long_input = clip_at("in/long.mp4", ten_second_clip());
  const std::string next = clip_at("in/next.mp4");
  std::vector<std::string> args = long_conversion_targets();
  // The long input is given twice to occupy both jobs, so next.mp4 cannot begin before the signal
  // arrives.
  args.insert(args.end(), {"--jobs", "2", "-o", out_dir().string(), long_input, long_input, next});

  RunningProgram cli(cli_path(), args);
  // If two outputs do not get under way, the program is killed first, so that the wait inside the
  // failure message ends and can return its error text.
  if (!cli.wait_until([&] { return outputs_under_way(out_dir()) == 2; })) {
    ::kill(cli.pid(), SIGKILL);
    FAIL() << "the conversions did not get going: " << cli.wait().err;
  }
  // The signal goes to the parent process alone, whereas Ctrl-C in a terminal reaches the whole
  // foreground group. The parent therefore has to pass the stop on to its conversions.
  ASSERT_EQ(::kill(cli.pid(), SIGINT), 0);
  const ProgramResult result = cli.wait();

  // 130 is 128 plus 2, the number of SIGINT, as shells report a program stopped by Ctrl-C.
  EXPECT_EQ(result.exit_code, 130) << result.err;
  for (const std::string name : {"long.mp4", "long(0).mp4"}) {
    EXPECT_NE(result.err.find(out(name) + ": cancelled"), std::string::npos) << result.err;
    expect_h264_aac(out(name), 1920, 1080, 44100);
    const double seconds = duration_seconds(out(name));
    EXPECT_GT(seconds, 0.0) << name;
    // The source lasts ten seconds, so less than 9.5 shows that the conversion was really cut
    // short, while the check above asks for some content.
    EXPECT_LT(seconds, 9.5) << name;
  }
  // "(" sorts before ".", which puts long(0).mp4 first. The exact list also rules out next.mp4 and
  // leftover temporary files.
  EXPECT_EQ(names_in(out_dir()), (std::vector<std::string>{"long(0).mp4", "long.mp4"}));
  EXPECT_NE(result.err.find("\n0 converted, 2 cancelled, 1 not started\n"), std::string::npos) << result.err;
}

// What `top -H` and `ps -L` show of a side-by-side batch: each child named by
// its file, each of its threads by its stage.
TEST_F(CliConversion, SideBySideChildrenShowTheirFileAndTheirThreadsTheirStage) {
  const std::string long_clip = (dir_ / "in" / "long.mp4").string();
  ASSERT_TRUE(make_clip(long_clip, 20, "640x360", 30));
  RunningProgram cli(cli_path(), {"--jobs", "2", "--size", "1280x720", "-o", out_dir().string(), long_clip, long_clip});
  // Linux cuts a thread's name to 15 characters; the longest one here, "video encoder", has 13 and
  // appears whole.
  const std::set<std::string> stages = {"reading", "picture", "video encoder", "sound"};
  // Names add up over many polls, so the stages need not be alive at the same moment.
  std::map<std::string, std::set<std::string>> threads_of;  // by the child's name
  const auto both_seen = [&] {
    for (const pid_t pid : children_of(cli.pid())) {
      const std::string child = std::to_string(pid);
      std::error_code ec;
      // A thread or a process that ends while it is read is passed over
      // (the library throws on such a read).
      try {
        for (const auto& task : fs::directory_iterator("/proc/" + child + "/task", ec)) {
          std::ifstream comm(task.path() / "comm");
          std::string name;
          // The key is the child's own name, trimmed because comm ends with a newline; getline has
          // already taken it off the thread's name.
          if (std::getline(comm, name)) threads_of[trimmed(read_bytes("/proc/" + child + "/comm"))].insert(name);
        }
      } catch (const std::ios_base::failure&) {
      }
    }
    for (const std::string file : {"file 1", "file 2"}) {
      const std::set<std::string>& seen = threads_of[file];
      // std::includes needs both ranges sorted, which std::set provides, and it accepts further
      // thread names beside the four stages. A child not seen yet gets an empty set from the
      // lookup above, so polling goes on.
      if (!std::includes(seen.begin(), seen.end(), stages.begin(), stages.end())) return false;
    }
    return true;
  };
  const bool seen = cli.wait_until(both_seen);
  ::kill(cli.pid(), SIGINT);
  // The run was stopped as soon as the names were seen or the wait gave up, so its exit status
  // says nothing about this test and is dropped.
  cli.wait();
  std::string shown;
  for (const auto& [child, names] : threads_of) shown += child + ": " + std::to_string(names.size()) + " names; ";
  // Checked after the program has ended, so a failure leaves no conversion running; the message
  // tells how many thread names were collected for each child.
  EXPECT_TRUE(seen) << shown;
}

}  // namespace
}  // namespace corvane::test
