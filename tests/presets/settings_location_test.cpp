// Where the settings and language files are: in a program folder that keeps
// them, or per user beside an installed program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "presets/settings_location.h"
#include "support/scratch_folder.h"

namespace corvane::presets {
namespace {

namespace fs = std::filesystem;
using corvane::test::read_bytes;
using corvane::test::ScratchFolder;

// prefix/bin beside prefix/share/corvane with its languages and default settings.
struct InstalledLayout {
  // Has to be declared before bin and data: members are initialised in declaration order, and both
  // paths are made from root.
  ScratchFolder root;
  std::string bin = root.file("usr/bin");
  std::string data = root.file("usr/share/corvane");
  InstalledLayout() {
    // The bin folder stays empty. Having neither setting.ini nor a languages folder is what makes
    // it count as an installed program in the tests below.
    fs::create_directories(bin);
    fs::create_directories(data + "/languages");
    root.write("usr/share/corvane/setting.ini", "[LANGUAGE]\nfile=English.ini\n");
  }
};

// A languages folder is enough, even with no setting.ini beside it. default_settings stays empty
// in both cases, as there is no shared default to copy from.
TEST(SettingsLocation, AProgramFolderThatKeepsItsSettingsUsesThem) {
  InstalledLayout layout;  // an installed data folder too, which the program folder wins over
  const UserFolders user{layout.root.file("config"), layout.root.file("home")};

  ScratchFolder with_settings;
  with_settings.write("setting.ini", "");
  fs::create_directory(with_settings.file("languages"));
  ScratchFolder with_languages;  // a fresh portable folder: its first write makes setting.ini
  fs::create_directory(with_languages.file("languages"));

  // A braced list copies its elements, so it holds pointers and not the folders themselves.
  for (const ScratchFolder* folder : {&with_settings, &with_languages}) {
    const SettingsLocation location = locate_settings(folder->path(), layout.data, user);
    EXPECT_EQ(location.settings_file, folder->file("setting.ini"));
    EXPECT_EQ(location.languages_folder, folder->file("languages"));
    EXPECT_EQ(location.default_settings, "");
  }
}

// An absolute config folder is used as given; an empty or relative one gives way to .config under
// the home folder. Only the settings file is per user, while the languages and the default are
// read from the shared data folder.
TEST(SettingsLocation, AnInstalledProgramKeepsEachUsersSettingsInTheirConfigFolder) {
  InstalledLayout layout;
  struct Case {
    UserFolders user;
    std::string settings_file;
  };
  const std::string home = layout.root.file("home");
  const Case cases[] = {
      {{layout.root.file("config"), home}, layout.root.file("config/corvane/setting.ini")},
      {{"", home}, home + "/.config/corvane/setting.ini"},
      {{"relative/config", home}, home + "/.config/corvane/setting.ini"},  // only an absolute one counts
  };
  for (const Case& c : cases) {
    const SettingsLocation location = locate_settings(layout.bin, layout.data, c.user);
    EXPECT_EQ(location.settings_file, c.settings_file);
    EXPECT_EQ(location.languages_folder, layout.data + "/languages");
    EXPECT_EQ(location.default_settings, layout.data + "/setting.ini");
  }
}

// The order of the steps is the test: the first call copies the default, the user's change
// replaces the content, and the second call must leave that change alone.
TEST(SettingsLocation, TheUsersFileIsMadeFromTheDefaultOnceAndThenKept) {
  InstalledLayout layout;
  const SettingsLocation location =
      locate_settings(layout.bin, layout.data, {layout.root.file("config/deeper"), ""});
  ASSERT_TRUE(prepare_settings_file(location));
  EXPECT_EQ(read_bytes(location.settings_file), "[LANGUAGE]\nfile=English.ini\n");
  // The mask drops the bits outside the nine for reading, writing and searching, such as a
  // set-group-ID bit the folder may inherit. What is left must be 0700, the owner alone.
  EXPECT_EQ(fs::status(layout.root.file("config/deeper/corvane")).permissions() & fs::perms::all,
            fs::perms::owner_all);

  // The temporary stream closes at the end of this statement, so the bytes are in the file before
  // the next call looks at it.
  std::ofstream(location.settings_file, std::ios::trunc) << "[JOIN]\nsize=3\n";
  ASSERT_TRUE(prepare_settings_file(location));
  EXPECT_EQ(read_bytes(location.settings_file), "[JOIN]\nsize=3\n");
}

TEST(SettingsLocation, AConfigFolderThatCannotBeMadeIsReported) {
  InstalledLayout layout;
  // A regular file where a folder is needed fails for every user, whereas a folder without write
  // permission would not stop root.
  const std::string blocker = layout.root.write("config", "a file where the folder should be");
  const SettingsLocation location = locate_settings(layout.bin, layout.data, {blocker, ""});
  EXPECT_FALSE(prepare_settings_file(location));
  EXPECT_EQ(read_bytes(blocker), "a file where the folder should be");
}

}  // namespace
}  // namespace corvane::presets
