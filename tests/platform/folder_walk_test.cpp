/*
 * Checks the ordering of file names and the early stop of a folder walk. The ordering test
 * compares neighbours in a sorted list both ways round. The stop test shares two atomics between
 * the walk, which counts files into one, and a second thread, which waits on that count before
 * setting the other.
 */
#include "platform/folder_walk.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/scratch_folder.h"

namespace corvane::platform {
namespace {

TEST(FolderWalk, NamesAreInTheOrderPeopleCountThem) {
  // Digit runs compare by value and letters without case; at equal value the padded number goes
  // first, so clip02 precedes clip2. The longest runs do not fit in 64 bits.
  const char* const ordered[] = {"a",
                                 "B",
                                 "clip",
                                 "clip1",
                                 "clip02",
                                 "clip2",
                                 "clip10",
                                 "clip10a",
                                 "clip10b",
                                 "clip9999999999999999999999",
                                 "clip10000000000000000000000",
                                 "d"};
  for (size_t i = 0; i + 1 < std::size(ordered); ++i) {
    EXPECT_TRUE(natural_less(ordered[i], ordered[i + 1])) << ordered[i] << " < " << ordered[i + 1];
    EXPECT_FALSE(natural_less(ordered[i + 1], ordered[i])) << ordered[i + 1] << " < " << ordered[i];
  }
  EXPECT_FALSE(natural_less("clip2", "clip2"));
}

// A stop from another thread ends a long walk early with what it has found.
TEST(FolderWalk, AStopEndsTheWalkEarly) {
  test::ScratchFolder scratch;
  const std::filesystem::path root = scratch.path();
  constexpr int kFiles = 20000;
  for (int folder = 0; folder < 20; ++folder) {
    const std::filesystem::path dir = root / ("f" + std::to_string(folder));
    std::filesystem::create_directory(dir);
    for (int i = 0; i < kFiles / 20; ++i) std::ofstream(dir / ("x" + std::to_string(i)));
  }
  // This must come before the thread starts: a fatal failure returns, and destroying a joinable
  // thread ends the program.
  ASSERT_EQ(walk_folder(root.string()).size(), size_t{kFiles});
  std::atomic<bool> cancel{false};
  std::atomic<size_t> found{0};
  std::thread stopper([&] {
    while (found.load() < 100) std::this_thread::yield();
    cancel = true;
  });
  const std::vector<std::string> files = walk_folder(root.string(), {&cancel, &found});
  stopper.join();
  EXPECT_GE(files.size(), size_t{100});
  EXPECT_LT(files.size(), size_t{kFiles});
  EXPECT_EQ(found.load(), files.size());
}

}  // namespace
}  // namespace corvane::platform
