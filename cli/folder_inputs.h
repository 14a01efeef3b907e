#pragma once
// A folder among the inputs stands for every file in it and its subfolders;
// which of them are videos the probe decides, and the others are counted,
// not named one by one.
#include <atomic>
#include <string>
#include <vector>

#include "cli/probe_ahead.h"

namespace corvane::cli {

struct FoundInputs {
  std::vector<std::string> paths;
  // For each path: the folder it was found in, as given; empty for a file named itself.
  std::vector<std::string> tree_roots;
  bool any_folder = false;
};

// The inputs in their order, each folder replaced by its files (platform::walk_folder).
FoundInputs expand_folder_inputs(const std::vector<std::string>& inputs, const std::atomic<bool>* cancel);

// For a file found in a folder: true when it is a video to convert; a
// refusal or a picture that does not move (a cover, a photo) is not.
bool found_video(const ProbedInput& probed);

// "412 videos added; 37 other files skipped"
std::string found_count_line(int videos, int skipped);

}  // namespace corvane::cli
