// corvane-cli's command line: usage errors, --help, --version, and inputs
// refused before anything is converted.
#include <gtest/gtest.h>


#include <algorithm>
#include <filesystem>
#include <fstream>

#include "support/run_program.h"
#include "support/scratch_folder.h"

namespace corvane::test {
namespace {

namespace fs = std::filesystem;

// One bad command line. The args leave out the program's own name, and named is a piece of text
// looked for in standard error, not the whole message.
struct UsageCase {
  std::vector<std::string> args;
  std::string named;  // the message must name this
};

class UsageError : public ::testing::TestWithParam<UsageCase> {};

// Exit code 2 is the code for a bad command line, as against 1 for an input file that is refused.
// Standard output must stay empty, so the message may go to standard error only.
TEST_P(UsageError, ExitsTwoNamingTheOption) {
  const UsageCase& c = GetParam();
  std::vector<std::string> args = c.args;
  const ProgramResult result = run_cli(args);
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_NE(result.err.find(c.named), std::string::npos) << result.err;
  EXPECT_TRUE(result.out.empty()) << result.out;
}

// This folder exists, so passing it to -o is no fault in itself. It is defined above the table
// because the rows use it.
const std::string kTmp = fs::temp_directory_path().string();

// Apart from the rows about a missing file or a missing or bad -o, a row has one fault beside a
// valid -o and a file name, so the message can only be about that fault. The quotes in the
// expected text pin the value exactly as it was given: ' 44100' must keep its blank. Several rows
// sit one past a limit, 16385 for a side, 65 for --jobs and 10000 for --file-number;
// TakesEveryListedRateAndWholeNumbers holds the accepted side of each.
INSTANTIATE_TEST_SUITE_P(
    BadCommandLines, UsageError,
    ::testing::Values(
        UsageCase{{}, "no input FILE"}, UsageCase{{"-o", kTmp}, "no input FILE"},
        UsageCase{{"--bogus", "-o", kTmp, "a.mp4"}, "--bogus"},
        UsageCase{{"-x", "a.mp4"}, "'-x'"},
        UsageCase{{"a.mp4"}, "-o FOLDER is missing"},
        UsageCase{{"-o", "/no/such/folder", "a.mp4"}, "-o: '/no/such/folder'"},
        UsageCase{{"-o", kTmp, "a.mp4", "-o"}, "-o needs a value"},
        UsageCase{{"--size", "1280", "-o", kTmp, "a.mp4"}, "--size: '1280'"},
        UsageCase{{"--size", "0x720", "-o", kTmp, "a.mp4"}, "--size: '0x720'"},
        UsageCase{{"--size=axb", "-o", kTmp, "a.mp4"}, "--size: 'axb'"},
        UsageCase{{"--video-bitrate", "fast", "-o", kTmp, "a.mp4"}, "--video-bitrate: 'fast'"},
        UsageCase{{"--video-bitrate", "0", "-o", kTmp, "a.mp4"}, "--video-bitrate: '0'"},
        UsageCase{{"--fps", "31", "-o", kTmp, "a.mp4"}, "--fps: '31'"},
        UsageCase{{"--fps", "23.976", "-o", kTmp, "a.mp4"}, "--fps: '23.976'"},
        UsageCase{{"--sample-rate", "8000", "-o", kTmp, "a.mp4"}, "--sample-rate: '8000'"},
        UsageCase{{"--audio-bitrate", "-5", "-o", kTmp, "a.mp4"}, "--audio-bitrate: '-5'"},
        UsageCase{{"-o", kTmp, "a.mp4", "--audio-bitrate"}, "--audio-bitrate needs a value"},
        UsageCase{{"--cores", "0", "-o", kTmp, "a.mp4"}, "--cores: '0'"},
        UsageCase{{"--cores=many", "-o", kTmp, "a.mp4"}, "--cores: 'many'"},
        // Whole numbers are digits only: no blank, no sign, nothing after them; too large is out of range.
        UsageCase{{"--sample-rate", " 44100", "-o", kTmp, "a.mp4"}, "--sample-rate: ' 44100'"},
        UsageCase{{"--sample-rate", "+44100", "-o", kTmp, "a.mp4"}, "--sample-rate: '+44100'"},
        UsageCase{{"--sample-rate=44100x", "-o", kTmp, "a.mp4"}, "--sample-rate: '44100x'"},
        UsageCase{{"--sample-rate=", "-o", kTmp, "a.mp4"}, "--sample-rate: ''"},
        UsageCase{{"--sample-rate", "99999999999999999999", "-o", kTmp, "a.mp4"},
                  "--sample-rate: '99999999999999999999'"},
        UsageCase{{"--size", " 640x480", "-o", kTmp, "a.mp4"}, "--size: ' 640x480'"},
        UsageCase{{"--size", "+640x480", "-o", kTmp, "a.mp4"}, "--size: '+640x480'"},
        UsageCase{{"--size", "640x480x", "-o", kTmp, "a.mp4"}, "--size: '640x480x'"},
        UsageCase{{"--size", "16385x720", "-o", kTmp, "a.mp4"}, "--size: '16385x720'"},
        UsageCase{{"--size", "99999999999999999999x480", "-o", kTmp, "a.mp4"}, "--size: '99999999999999999999x480'"},
        UsageCase{{"--jobs", "-1", "-o", kTmp, "a.mp4"}, "--jobs: '-1'"},
        UsageCase{{"--jobs", " 1", "-o", kTmp, "a.mp4"}, "--jobs: ' 1'"},
        UsageCase{{"--jobs", "1x", "-o", kTmp, "a.mp4"}, "--jobs: '1x'"},
        UsageCase{{"--jobs", "65", "-o", kTmp, "a.mp4"}, "--jobs: '65'"},
        UsageCase{{"--jobs=", "-o", kTmp, "a.mp4"}, "--jobs: ''"},
        UsageCase{{"--jobs", "99999999999999999999", "-o", kTmp, "a.mp4"}, "--jobs: '99999999999999999999'"},
        UsageCase{{"--file-number", "10000", "-o", kTmp, "a.mp4"}, "--file-number: '10000'"},
        UsageCase{{"--fps", " 8", "-o", kTmp, "a.mp4"}, "--fps: ' 8'"}));

// The rates, the defaults and the error texts come from the window's lists.
TEST(CliUsage, HelpAndErrorsListTheWindowsRates) {
  const ProgramResult help = run_cli({"--help"});
  // The newlines at both ends of a text make the search match whole lines, so a rate added to the
  // help or dropped from it fails here even though this is only a substring search.
  for (const char* line : {"\n  --fps RATE|source            one of 8, 10, 15, 20, 23.975, 24, 25, 29.97, 30, 50, 60\n"
                           "                               (default source)\n",
                           "\n  --sample-rate HZ             44100, 48000, 22050 or 32000 (default 44100)\n",
                           "\n  --audio-bitrate KBPS         audio bit rate (default 64)\n"})
    EXPECT_NE(help.out.find(line), std::string::npos) << line;

  // Here err is the complete first line of the message, where UsageError looks for a part of it. A
  // change to the wording or to the order of the rates has to be made here too.
  const struct {
    std::vector<std::string> args;
    const char* err;
  } errors[] = {
      {{"--fps", "31"},
       "corvane-cli: --fps: '31' is not one of 8, 10, 15, 20, 23.975, 24, 25, 29.97, 30, 50, 60 or 'source'\n"},
      {{"--sample-rate", "8000"}, "corvane-cli: --sample-rate: '8000' is not one of 44100, 48000, 22050, 32000\n"},
      {{"--size", "0x720"},
       "corvane-cli: --size: '0x720' is not WxH (e.g. 1280x720, each side 1 to 16384) or 'source'\n"},
  };
  for (const auto& e : errors) {
    std::vector<std::string> args = e.args;
    // The option under test goes first and the rest is valid, so nothing else can be what the
    // message reports.
    args.insert(args.end(), {"-o", kTmp, "a.mp4"});
    const ProgramResult result = run_cli(args);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.err, std::string(e.err) + "Try 'corvane-cli --help'.\n");
  }
}

// Every rate of the window's lists is taken, and whole numbers with leading zeros.
TEST(CliUsage, TakesEveryListedRateAndWholeNumbers) {
  // The largest accepted values stand here: 16384 for a side, 64 for --jobs, 9999 for
  // --file-number. "8.0" must pass as well as "8", so a rate need not be spelled as it is in the
  // list.
  const std::vector<std::vector<std::string>> accepted = {
      {"--fps", "8"}, {"--fps", "10"}, {"--fps", "15"}, {"--fps", "20"}, {"--fps", "23.975"}, {"--fps", "24"},
      {"--fps", "25"}, {"--fps", "29.97"}, {"--fps", "30"}, {"--fps", "50"}, {"--fps", "60"}, {"--fps", "8.0"},
      {"--fps", "source"},
      {"--sample-rate", "44100"}, {"--sample-rate", "48000"}, {"--sample-rate", "22050"}, {"--sample-rate", "32000"},
      {"--sample-rate", "044100"},
      {"--size", "0640x0480"}, {"--size", "16384x16384"},
      {"--jobs", "08"}, {"--jobs", "64"}, {"--cores", "1024"}, {"--file-number", "9999"}};
  for (const auto& option : accepted) {
    std::vector<std::string> args = option;
    // Probing a file that does not exist shows that the options were accepted without converting
    // anything. A rejected option would end with 2, while exit code 1 and a refusal naming the
    // file mean that parsing got past it.
    args.insert(args.end(), {"--probe", "/no/such.mp4"});
    const ProgramResult result = run_cli(args);
    EXPECT_EQ(result.exit_code, 1) << option[0] << " " << option[1] << ": " << result.err;
    EXPECT_NE(result.err.find("/no/such.mp4: refused"), std::string::npos) << option[0] << " " << option[1];
  }
}

// On the command line or on standard input: the count is checked before any
// file is looked at (none of these exist), and the refusal names the limit.
TEST(CliUsage, TooManyFilesAreRefusedBeforeAnything) {
  std::vector<std::string> args = {"-o", kTmp};
  // 10000 names is one more than the 9,999 allowed in one run.
  for (int i = 0; i < 10000; ++i) args.push_back("/no/such/f" + std::to_string(i) + ".mp4");
  const ProgramResult given = run_cli(args);
  // After -c and the script, sh takes the next argument as $0, so "$0" runs corvane-cli and its
  // final "-" makes it read the names the loop prints. A pipeline ends with the exit code of its
  // last command, so the code checked below is the program's own and not the loop's.
  const std::string list = "i=0; while [ $i -lt 10000 ]; do echo /no/such/f$i.mp4; i=$((i+1)); done | \"$0\" -o /tmp -";
  const ProgramResult listed = run_program("/bin/sh", {"-c", list, cli_path()});
  // Both ways of giving the names must end in the same message, to the letter.
  for (const ProgramResult* result : {&given, &listed}) {
    EXPECT_EQ(result->exit_code, 2);
    EXPECT_EQ(result->err,
              "corvane-cli: too many input files: 10000 (at most 9,999 in one run)\n"
              "Try 'corvane-cli --help'.\n");
  }
}

TEST(CliUsage, HelpListsEveryOption) {
  // Both spellings must print the help to standard output and succeed, unlike a usage error, which
  // writes to standard error and ends with 2.
  for (const char* help : {"--help", "-h"}) {
    const ProgramResult result = run_cli({help});
    EXPECT_EQ(result.exit_code, 0) << help;
    for (const char* option :
         {"usage: corvane-cli", "-o FOLDER", "--size WxH|source", "--video-bitrate KBPS|source", "--fps RATE|source",
          "--sample-rate HZ", "--audio-bitrate KBPS", "--probe", "--jobs N", "--cores N", "--json", "-0, --null",
          "--verbose", "-h, --help", "-V, --version", "at most 9,999 files", "--flat", "FILE|DIR"})
      EXPECT_NE(result.out.find(option), std::string::npos) << help << " " << option;
  }
}

TEST(CliUsage, VersionNamesTheProgram) {
  for (const char* version : {"--version", "-V"}) {
    const ProgramResult result = run_cli({version});
    EXPECT_EQ(result.exit_code, 0) << version;
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test. Only the major number is pinned; the rest of the version may change freely.
    EXPECT_EQ(result.out.rfind("corvane-cli 1.", 0), 0u) << version << ": " << result.out;
  }
}

// "-" reads the names from standard input; an empty list is a usage error.
TEST(CliUsage, DashReadsTheFileNamesFromStandardInput) {
  const ScratchFolder scratch;
  const fs::path dir = scratch.path();
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // program runs.
  std::ofstream(dir / "a b.txt") << "not a video\n";
  // The list is printf's format here, so a percent sign or a backslash in the scratch folder's
  // path would be changed on the way. The line ends in the list below are real bytes already, put
  // there by the C++ string.
  const std::string pipe = "printf \"$1\" | \"$0\" --probe -";
  const ProgramResult listed =
      run_program("/bin/sh", {"-c", pipe, cli_path(), (dir / "a b.txt").string() + "\r\n\n/no/such.mp4\n"});
  // The list has three lines: a name with a blank in it ended by CR LF, an empty line, and a
  // missing file. The first refusal must show the name with no CR before the colon, so the CR has
  // to be taken off.
  EXPECT_EQ(listed.exit_code, 1);
  EXPECT_NE(listed.err.find((dir / "a b.txt").string() + ": refused: cannot be opened or has no video stream\n"),
            std::string::npos)
      << listed.err;
  EXPECT_NE(listed.err.find("/no/such.mp4: refused: No such file or directory\n"), std::string::npos) << listed.err;
  // Two refusals of one line each: the empty line is skipped and not reported as a file.
  EXPECT_EQ(std::count(listed.err.begin(), listed.err.end(), '\n'), 2) << listed.err;

  // A lone newline holds no name, which makes it a fault of the command line (2) and not a refused
  // file (1).
  const ProgramResult none = run_program("/bin/sh", {"-c", pipe, cli_path(), "\n"});
  EXPECT_EQ(none.exit_code, 2);
  EXPECT_NE(none.err.find("no file names on standard input"), std::string::npos) << none.err;
}

// A list of names ended by NUL bytes (find -print0) is not one a line: without
// --null it is refused whole, before any file is looked at.
TEST(CliUsage, ANulByteInALineRefusesTheList) {
  const ScratchFolder scratch;
  // A program argument cannot carry a NUL byte, so the lists spell it as a backslash and a zero,
  // which printf turns into the byte. The character after it must not be an octal digit, or printf
  // would read it as part of the number. The byte is tried after each name, alone on a line, and
  // in a line that follows a good one.
  for (const char* list : {"a.mp4\\0b.mp4\\0", "a.mp4\\n\\0\\n", "a.mp4\\nb\\0c.mp4\\n"}) {
    const ProgramResult result =
        run_program("/bin/sh", {"-c", "printf \"$1\" | \"$0\" -o \"$2\" -", cli_path(), list, scratch.path()});
    EXPECT_EQ(result.exit_code, 2) << list;
    EXPECT_EQ(result.err,
              "corvane-cli: standard input holds a NUL byte: give the names one a line, or add --null for names "
              "ended by NUL bytes (find -print0)\nTry 'corvane-cli --help'.\n")
        << list;
    // In the third list a good name comes before the bad line, and still no output may appear for
    // it.
    EXPECT_TRUE(names_in(scratch.path()).empty()) << list;
  }
}

// A file that is no video is refused as the file list refuses it, and nothing is written.
TEST(CliUsage, RefusesAFileThatIsNoVideo) {
  const ScratchFolder scratch;
  const fs::path dir = scratch.path();
  // The outputs get a folder of their own, apart from notes.txt, so that the check for an empty
  // folder sees only what the conversion left.
  fs::create_directories(dir / "out");
  std::ofstream(dir / "notes.txt") << "not a video\n";
  const std::string input = (dir / "notes.txt").string();

  const ProgramResult converted = run_cli({"-o", (dir / "out").string(), input});
  EXPECT_EQ(converted.exit_code, 1);
  EXPECT_NE(converted.err.find(input + ": refused: cannot be opened or has no video stream"),
            std::string::npos)
      << converted.err;
  EXPECT_TRUE(fs::is_empty(dir / "out"));

  // Probing must refuse the same file with the same exit code, and print nothing about it on
  // standard output.
  const ProgramResult probed = run_cli({"--probe", input});
  EXPECT_EQ(probed.exit_code, 1);
  EXPECT_NE(probed.err.find(input + ": refused"), std::string::npos) << probed.err;
  EXPECT_TRUE(probed.out.empty());
}

}  // namespace
}  // namespace corvane::test
