// corvane-cli given a folder: the videos of its tree found by probing, in
// natural order, written to their places under the output folder (or flat),
// and the other files counted once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "cli_test.h"
#include "support/media_probe.h"

namespace corvane::test {
namespace {

namespace fs = std::filesystem;

class CliFolders : public CliTest {
 protected:
  // in/tree: five videos (two named clip.mp4, clip2 and clip10, a link to a
  // file), a photo, a sound file, a sound file with its cover, a text file,
  // a hidden folder and file, and a link back up the tree.
  void SetUp() override {
    CliTest::SetUp();
    clip_at("in/tree/clip10.mp4");
    clip_at("in/tree/clip2.mp4");
    clip_at("in/tree/2019/June/clip.mp4");
    clip_at("in/tree/2019/May/clip.mp4");
    clip_at("in/tree/.hidden/secret.mp4");
    clip_at("in/tree/.dot.mp4");
    clip_at("in/tree/2019/photo.jpg", fixture("cover.jpg"));
    clip_at("in/tree/music/song.m4a", fixture("audio_only.m4a"));
    const ProgramResult cover = run_program(
        "ffmpeg", {"-nostdin", "-loglevel", "error", "-i", fixture("audio_only.m4a"), "-i", fixture("cover.jpg"),
                   "-map", "0", "-map", "1", "-c", "copy", "-disposition:v", "attached_pic", tree("music/album.m4a")});
    ASSERT_EQ(cover.exit_code, 0) << cover.err;
    std::ofstream(tree("notes.txt")) << "not a video\n";
    fs::create_symlink("..", tree("music/up"));
    fs::create_symlink("clip2.mp4", tree("linked.mp4"));
  }
  std::string tree(const std::string& relative = "") const {
    return relative.empty() ? in("tree") : in("tree/" + relative);
  }

  // Every output under out/, relative to it.
  std::set<std::string> outputs() const {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(out_dir()))
      if (entry.is_regular_file() && entry.path().extension() == ".mp4")
        files.insert(fs::relative(entry.path(), out_dir()).string());
    return files;
  }
};

TEST_F(CliFolders, ATreeIsConvertedInNaturalOrderToItsPlaces) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::set<std::string> outputs;
    std::string counts;              // the line or record that counts what the tree held
    std::vector<std::string> order;  // the files in the order of conversion, --jobs 1
  };
  const std::vector<std::string> order = {"2019/June/clip.mp4", "2019/May/clip.mp4", "clip2.mp4", "clip10.mp4",
                                          "linked.mp4"};
  const Case cases[] = {
      {"tree kept",
       {"--jobs", "1"},
       {"2019/June/clip.mp4", "2019/May/clip.mp4", "clip2.mp4", "clip10.mp4", "linked.mp4"},
       "corvane-cli: 5 videos added; 4 other files skipped\n",
       order},
      {"flat",
       {"--jobs", "1", "--flat"},
       {"clip.mp4", "clip(0).mp4", "clip2.mp4", "clip10.mp4", "linked.mp4"},
       "corvane-cli: 5 videos added; 4 other files skipped\n",
       order},
      {"side by side",
       {"--jobs", "3"},
       {"2019/June/clip.mp4", "2019/May/clip.mp4", "clip2.mp4", "clip10.mp4", "linked.mp4"},
       "corvane-cli: 5 videos added; 4 other files skipped\n",
       {}},
      {"json",
       {"--jobs", "1", "--json"},
       {"2019/June/clip.mp4", "2019/May/clip.mp4", "clip2.mp4", "clip10.mp4", "linked.mp4"},
       "{\"event\":\"folders\",\"videos\":5,\"skipped\":4}\n",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(out_dir());
    fs::create_directories(out_dir());
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"-o", out_dir().string(), tree()});
    const ProgramResult result = run_cli(args);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(outputs(), c.outputs) << result.err;
    EXPECT_NE(result.err.find(c.counts), std::string::npos) << result.err;
    // Nothing of what was skipped is named.
    for (const char* other : {"photo", "song", "album", "notes", "secret", ".dot"})
      EXPECT_EQ(result.err.find(other), std::string::npos) << other << "\n" << result.err;
    for (size_t i = 0; i < c.order.size(); ++i) {
      const std::string line = "file " + std::to_string(i + 1) + " of 5: " + tree(c.order[i]) + " -> ";
      EXPECT_NE(result.err.find(line), std::string::npos) << line << "\n" << result.err;
    }
  }
  // The outputs play as their source: every picture, the whole length.
  EXPECT_EQ(video_frame_count(out("2019/June/clip.mp4")), kShortClipFrames);
}

// A file, or a link (never followed), where a subfolder must go fails the
// entries below it, each saying why; the rest are converted. A file named
// itself is refused as before.
TEST_F(CliFolders, ANameInTheWayOfASubfolderFailsOnlyItsEntries) {
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const fs::path elsewhere = dir_ / "elsewhere";
  const Case cases[] = {
      {"a file of that name is in the way", [&] { std::ofstream(out("2019")) << "in the way\n"; }},
      {"a link of that name is in the way (links are not followed)",
       [&] {
         fs::create_directories(elsewhere);
         fs::create_directory_symlink(elsewhere, out("2019"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(out_dir());
    fs::create_directories(out_dir());
    c.make();
    const ProgramResult result = run_cli({"--jobs", "1", "-o", out_dir().string(), tree(), tree("notes.txt")});
    EXPECT_EQ(result.exit_code, 1) << result.err;
    const std::string blocked = "refused: cannot make the folder '" + out("2019") + "': " + c.what;
    EXPECT_NE(result.err.find(tree("2019/June/clip.mp4") + ": " + blocked), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(tree("2019/May/clip.mp4") + ": " + blocked), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(tree("notes.txt") + ": refused: cannot be opened or has no video stream"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(outputs(), (std::set<std::string>{"clip2.mp4", "clip10.mp4", "linked.mp4"}));
    EXPECT_TRUE(!fs::exists(elsewhere) || fs::is_empty(elsewhere));
  }
}

}  // namespace
}  // namespace corvane::test
