/*
 * Checks how a handler's command line and a target become argument lists, comparing the lists as
 * data without running them. A command line is cut at its placeholder, or split into words with
 * the target added as one argument, and opener_commands gives the ordered commands to try for a
 * file or an address. The fixture clears BROWSER before its tests because that variable adds
 * commands to the list, and puts it back afterwards.
 */
#include "platform/opener_commands.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/scratch_folder.h"

namespace fs = std::filesystem;
using corvane::platform::cut_handler_command;
using corvane::platform::handler_arguments;
using corvane::platform::opener_commands;
using Commands = std::vector<std::vector<std::string>>;

namespace {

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

TEST(HandlerArguments, TargetIsOneArgumentOfItsOwn) {
  // Blanks, quotes and shell characters must stay inside the one argument: the command line is
  // split first, and the target is never split with it.
  const std::string hostile = "http://x.test/?a=1;rm -rf ~ $(id) `id` \"q\"";
  EXPECT_EQ(handler_arguments(R"("/opt/my browser/run" --new "%1")", hostile),
            (std::vector<std::string>{"/opt/my browser/run", "--new", hostile}));
  EXPECT_EQ(handler_arguments("firefox %s", hostile),
            (std::vector<std::string>{"firefox", hostile}));
  EXPECT_EQ(handler_arguments("x-www-browser", hostile),
            (std::vector<std::string>{"x-www-browser", hostile}));
  EXPECT_TRUE(handler_arguments("  ", hostile).empty());
}

// Runs each test with BROWSER unset unless it sets it.
class OpenerCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* browser = std::getenv("BROWSER")) saved_browser_ = browser;
    ::unsetenv("BROWSER");
  }
  void TearDown() override {
    // An empty saved value stands for a variable that was not set, so it is removed again.
    if (saved_browser_.empty()) ::unsetenv("BROWSER");
    else ::setenv("BROWSER", saved_browser_.c_str(), 1);
  }

  corvane::test::ScratchFolder scratch_;
  // Initialised from scratch_, so it must stay declared after it.
  const fs::path dir_{scratch_.path()};
  std::string saved_browser_;
};

TEST_F(OpenerCommands, MissingLocalFileIsNotFound) {
  EXPECT_FALSE(opener_commands((dir_ / "no such file.txt").string()));
  EXPECT_FALSE(opener_commands(""));
}

TEST_F(OpenerCommands, AddressGoesToTheUrlHandlerAsOneArgument) {
  const std::string address = "https://example.test/a b;echo hacked $(id)";
  const auto commands = opener_commands(address);
  ASSERT_TRUE(commands);
  EXPECT_EQ(commands->front(), (std::vector<std::string>{"xdg-open", address}));
}

TEST_F(OpenerCommands, ExistingFileIsPassedByAbsolutePath) {
  // The leading dash would read as an option if the name were passed on as typed; an absolute path
  // starts with a slash instead.
  const fs::path file = dir_ / "-clip.mp4";
  std::ofstream(file) << "x";
  const fs::path old_dir = fs::current_path();
  fs::current_path(dir_);
  const auto commands = opener_commands("-clip.mp4");
  // The working folder belongs to the whole process, so it is put back before the ASSERT below,
  // which may leave the test early.
  fs::current_path(old_dir);
  ASSERT_TRUE(commands);
  EXPECT_EQ(commands->front(), (std::vector<std::string>{"xdg-open", file.string()}));
}

TEST_F(OpenerCommands, AfterTheUrlHandlerComeTheBrowsers) {
  ::setenv("BROWSER", "missing-browser:my-browser --new-window %s", 1);
  const std::string address = "http://example.test/";
  // BROWSER is split at colons. An entry with %s gets the address in its place, one without gets
  // it at the end, and a program that does not exist still keeps its turn.
  EXPECT_EQ(opener_commands(address), (Commands{{"xdg-open", address},
                                                {"missing-browser", address},
                                                {"my-browser", "--new-window", address},
                                                {"x-www-browser", address},
                                                {"sensible-browser", address}}));
  EXPECT_EQ(opener_commands("www.example.test")->front(),
            (std::vector<std::string>{"xdg-open", "http://www.example.test"}));
}

}  // namespace
