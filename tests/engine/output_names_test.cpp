/*
 * Checks how an output gets its name: plain_output_path puts the input's stem with .mp4 into the
 * output folder, unique_output_path steps past names found on disk or in the caller's set, and
 * fitted_name shortens a stem to a byte limit. The scratch folder supplies real files for the disk
 * case; the batch case creates none, so only the set can make a name taken there.
 */
#include "engine/output/output_names.h"

#include <gtest/gtest.h>

#include "support/scratch_folder.h"

namespace corvane {
namespace {

class OutputNames : public ::testing::Test {
 protected:
  void touch(const std::string& name) { scratch_.write(name, "x"); }
  std::string folder() const { return scratch_.path(); }
  test::ScratchFolder scratch_;
};

TEST_F(OutputNames, DropsOnlyTheLastExtension) {
  EXPECT_EQ(plain_output_path("/out", "/v/a.b.avi"), std::string("/out/a.b.mp4"));
#ifdef _WIN32
  EXPECT_EQ(plain_output_path("C:\\out", "C:\\v\\clip.mov"), std::string("C:\\out\\clip.mp4"));
#else
  // A backslash is part of a Linux file name, not a folder separator.
  EXPECT_EQ(plain_output_path("/out", "/v/a\\b.mov"), std::string("/out/a\\b.mp4"));
#endif
  EXPECT_FALSE(plain_output_path("/out", "/v/noextension").has_value());
}

TEST_F(OutputNames, SkipsExistingFilesFromThePlainName) {
  touch("clip.mp4");
  touch("clip(0).mp4");
  const std::string plain = *plain_output_path(folder(), "/v/clip.avi");
  EXPECT_EQ(unique_output_path(plain, {}), folder() + "/clip(1).mp4");
}

TEST_F(OutputNames, SkipsNamesTakenByTheSameBatch) {
  const std::string plain = *plain_output_path(folder(), "/a/clip.avi");
  std::set<std::string> taken{plain};
  const std::string second = unique_output_path(plain, taken);
  EXPECT_EQ(second, folder() + "/clip(0).mp4");
  // The caller records each result itself; without this insert the next call would give clip(0)
  // again.
  taken.insert(second);
  EXPECT_EQ(unique_output_path(plain, taken), folder() + "/clip(1).mp4");
}

// The stem gives way, at a character boundary, so that the ending survives.
TEST(FittedName, CutsTheStemAtACharacterBoundary) {
  const std::string han = "\xe4\xb8\xad";  // three bytes
  struct Case {
    std::string stem, tail;
    size_t limit;
    std::string expected;
  };
  // Limits count bytes and the tail is kept whole. With a 7-byte tail, limit 13 leaves 6 bytes for
  // the 7-byte stem; the cut falls back to 4, the end of the first han.
  const Case cases[] = {
      {"clip", ".mp4", 255, "clip.mp4"},
      {"abcdef", ".mp4", 8, "abcd.mp4"},
      {"a" + han + han, "(0).mp4", 11, "a" + han + "(0).mp4"},  // 12 would split the second one
      {"a" + han + han, "(0).mp4", 13, "a" + han + "(0).mp4"},
      {"a" + han + han, "(0).mp4", 14, "a" + han + han + "(0).mp4"},
      {han, ".mp4", 5, ".mp4"},
  };
  for (const Case& c : cases) EXPECT_EQ(fitted_name(c.stem, c.tail, c.limit), c.expected) << c.limit;
}

}  // namespace
}  // namespace corvane
