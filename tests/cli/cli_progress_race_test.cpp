// corvane-cli --jobs 1 reports each file that ended while the worker goes on
// with the next one: the report reads the figures the worker wrote for it.
// Under ThreadSanitizer (build-tsan) a read not ordered after the worker's
// writes makes the program end with the sanitizer's status.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>

#include "long_conversion.h"
#include "support/clips.h"
#include "support/run_program.h"
#include "support/scratch_folder.h"

namespace corvane::test {
namespace {

namespace fs = std::filesystem;

TEST(CliProgress, AFileEndedWhileTheNextRunsIsReportedWithItsOwnFigures) {
  ScratchFolder scratch;
  const fs::path dir = scratch.path();
  fs::create_directories(dir / "in");
  // The first file short, the second long enough to be running when the
  // first one's line is written.
  fs::copy_file(fixture("h264_aac.mp4"), dir / "in" / "short.mp4");
  fs::copy_file(ten_second_clip(), dir / "in" / "long.mp4");
  const std::string first = (dir / "in" / "short.mp4").string();
  const std::string second = (dir / "in" / "long.mp4").string();

  struct Case {
    std::vector<std::string> options;
    std::string first_line;  // its took and media seconds among the figures
  };
  const Case cases[] = {
      {{}, "file 1 of 2: " + first + " -> [^\n]*short\\.mp4: done in \\d+:\\d\\d \\(([0-9.]+)x\\)\n"},
      {{"--json"}, R"(\{"event":"file","file":1,"files":2,[^\n]*"status":"done","seconds":([0-9.]+)\}\n)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first_line);
    const fs::path out = dir / "out";
    fs::remove_all(out);
    fs::create_directories(out);
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"--jobs", "1", "-o", out.string(), first, second});
    const ProgramResult result = run_cli(args);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    std::smatch match;
    ASSERT_TRUE(std::regex_search(result.err, match, std::regex(c.first_line))) << result.err;
    EXPECT_GT(std::atof(match[1].str().c_str()), 0.0) << result.err;
  }
}

}  // namespace
}  // namespace corvane::test
