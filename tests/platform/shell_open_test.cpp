/*
 * Checks how a handler command line is cut and split into arguments, then starts real processes
 * through shell_open and looks at what they received. The openers are small shell scripts in a
 * scratch folder that is the whole PATH during a test. Each script records its arguments in a
 * file, and the test waits for that file because the opener runs on its own. PATH and BROWSER
 * belong to the whole process, so they are saved before each test and put back after it. Results
 * above 32 mean success, 2 a missing file and 31 that nothing can open the target.
 */
#include "platform/shell_open.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/scratch_folder.h"

namespace fs = std::filesystem;
using corvane::platform::cut_handler_command;
using corvane::platform::handler_arguments;
using corvane::platform::shell_open;

namespace {

// Everything from the placeholder on is dropped, and the space before it stays. A line without a
// placeholder comes back whole.
TEST(CutHandlerCommand, CutsAtTheQuotedOrElseThePlainPlaceholder) {
  struct Case {
    const char* line;
    const char* cut;
  };
  const Case cases[] = {
      {R"("C:\Program Files\Browser\browser.exe" -nohome "%1")",
       R"("C:\Program Files\Browser\browser.exe" -nohome )"},
      {"browser.exe -url %1", "browser.exe -url "},
      {R"(browser.exe %1 "%1")", "browser.exe %1 "},  // the quoted one wins
      {"browser.exe", "browser.exe"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(cut_handler_command(c.line), c.cut) << c.line;
}

// The command is split into words before the target is put in, so spaces, quotes and shell signs
// in the target cannot make further arguments. The target takes the place of "%1" or %s, or is
// added at the end when the command has neither. A blank command gives no arguments at all.
TEST(HandlerArguments, TargetIsOneArgumentOfItsOwn) {
  const std::string hostile = "http://x.test/?a=1;rm -rf ~ $(id) `id` \"q\"";
  EXPECT_EQ(handler_arguments(R"("/opt/my browser/run" --new "%1")", hostile),
            (std::vector<std::string>{"/opt/my browser/run", "--new", hostile}));
  EXPECT_EQ(handler_arguments("firefox %s", hostile),
            (std::vector<std::string>{"firefox", hostile}));
  EXPECT_EQ(handler_arguments("x-www-browser", hostile),
            (std::vector<std::string>{"x-www-browser", hostile}));
  EXPECT_TRUE(handler_arguments("  ", hostile).empty());
}

// Runs each test with PATH and BROWSER pointing at a scratch folder of fake
// handlers that write their arguments, one per line, to a file.
class ShellOpen : public ::testing::Test {
 protected:
  // The values are copied into strings because a later setenv may invalidate what getenv returned.
  // PATH is replaced, not extended, so that an opener installed on the machine is never found; the
  // scripts therefore call mv and readlink by full path.
  void SetUp() override {
    saved_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    if (const char* browser = std::getenv("BROWSER")) saved_browser_ = browser;
    ::setenv("PATH", dir_.c_str(), 1);
    ::unsetenv("BROWSER");
  }
  void TearDown() override {
    ::setenv("PATH", saved_path_.c_str(), 1);
    // An empty saved value stands for a variable that was not set.
    if (saved_browser_.empty()) ::unsetenv("BROWSER");
    else ::setenv("BROWSER", saved_browser_.c_str(), 1);
  }

  // Returns the path of the record, not of the script. The script writes to a .tmp file and
  // renames it, so the record appears only once it is complete and a waiting test cannot read half
  // of it.
  fs::path fake_handler(const std::string& name) {
    const fs::path script = dir_ / name;
    const fs::path record = dir_ / (name + ".args");
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > "
                          << record.string() << ".tmp && /bin/mv " << record.string() << ".tmp "
                          << record.string() << "\n";
    fs::permissions(script, fs::perms::owner_all);
    return record;
  }

  // The lines the fake handler wrote, waiting for it a minute at most.
  static std::string recorded(const fs::path& record) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(record) && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return corvane::test::read_bytes(record.string());
  }

  // Must stay declared before dir_, which is initialised from its path; members are built in the
  // order of declaration.
  corvane::test::ScratchFolder scratch_;
  const fs::path dir_{scratch_.path()};
  std::string saved_path_;
  std::string saved_browser_;
};

TEST_F(ShellOpen, MissingLocalFileIsNotFound) {
  // An opener is available, so the result 2 can only come from the target and not from a missing
  // handler.
  fake_handler("xdg-open");
  EXPECT_EQ(shell_open((dir_ / "no such file.txt").string()), 2);
  EXPECT_EQ(shell_open(""), 2);
}

TEST_F(ShellOpen, AddressGoesToTheUrlHandlerAsOneArgument) {
  const fs::path record = fake_handler("xdg-open");
  const std::string address = "https://example.test/a b;echo hacked $(id)";
  EXPECT_GT(shell_open(address), 32);
  EXPECT_EQ(recorded(record), address + "\n");
}

// The name starts with a dash and would look like an option if passed on as typed; the absolute
// path starts with a slash. The working folder is process-wide, so it is restored before the
// checks.
TEST_F(ShellOpen, ExistingFileIsPassedByAbsolutePath) {
  const fs::path record = fake_handler("xdg-open");
  const fs::path file = dir_ / "-clip.mp4";
  std::ofstream(file) << "x";
  const fs::path old_dir = fs::current_path();
  fs::current_path(dir_);
  const int result = shell_open("-clip.mp4");
  fs::current_path(old_dir);
  EXPECT_GT(result, 32);
  EXPECT_EQ(recorded(record), file.string() + "\n");
}

TEST_F(ShellOpen, WithoutUrlHandlerTheBrowserOpensIt) {
  const fs::path record = fake_handler("my-browser");
  ::setenv("BROWSER", "missing-browser:my-browser --new-window %s", 1);
  // BROWSER is a list separated by colons. The first entry is not in the scratch folder, so the
  // second is used, with its option kept and %s replaced by the address.
  EXPECT_GT(shell_open("http://example.test/"), 32);
  EXPECT_EQ(recorded(record), "--new-window\nhttp://example.test/\n");
}

// An opener that lives on (a file manager, a browser) must not hold our
// standard streams, or whoever reads our output waits for it after we end.
TEST_F(ShellOpen, OpenerGetsNoneOfOurStandardStreams) {
  const fs::path record = dir_ / "streams";
  const fs::path script = dir_ / "xdg-open";
  // $$ stays the process id of the script itself even inside $(...), where standard output is a
  // pipe. The links therefore show the streams the opener was given and not those of readlink.
  std::ofstream(script) << "#!/bin/sh\nstreams=$(/usr/bin/readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2)\n"
                        << "printf '%s\\n' \"$streams\" > " << record.string() << ".tmp && /bin/mv " << record.string()
                        << ".tmp " << record.string() << "\n";
  fs::permissions(script, fs::perms::owner_all);
  EXPECT_GT(shell_open("https://example.test/"), 32);
  EXPECT_EQ(recorded(record), "/dev/null\n/dev/null\n/dev/null\n");
}

// The scratch folder holds no opener and BROWSER is unset, so both ways of opening an address are
// closed.
TEST_F(ShellOpen, NothingToHandleItIsNoAssociation) {
  EXPECT_EQ(shell_open("http://example.test/"), 31);
}

}  // namespace
