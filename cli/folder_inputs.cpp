/*
 * Turns the given inputs into one flat list of files, walking each folder, and later helps tell
 * which found files count as videos. The paths and their roots are two lists kept in step, so an
 * index into one serves the other.
 */
#include "cli/folder_inputs.h"

#include <filesystem>
#include <system_error>

#include "engine/input/found_video.h"
#include "platform/folder_walk.h"

namespace corvane::cli {

FoundInputs expand_folder_inputs(const std::vector<std::string>& inputs, const std::atomic<bool>* cancel) {
  FoundInputs found;
  for (const std::string& input : inputs) {
    std::error_code ec;
    // With ec no exception is thrown: a path that cannot be examined counts as a plain file and
    // stays in the list.
    if (!std::filesystem::is_directory(std::filesystem::u8path(input), ec)) {
      found.paths.push_back(input);
      found.tree_roots.emplace_back();
      continue;
    }
    found.any_folder = true;
    for (std::string& file : platform::walk_folder(input, {cancel, nullptr})) {
      found.paths.push_back(std::move(file));
      found.tree_roots.push_back(input);
    }
  }
  return found;
}

bool found_video(const ProbedInput& probed) {
  return probed.reason.empty() && moving_picture(probed.picture.width, probed.picture.frames);
}

std::string found_count_line(int videos, int skipped) {
  return std::to_string(videos) + (videos == 1 ? " video" : " videos") + " added; " + std::to_string(skipped) +
         (skipped == 1 ? " other file" : " other files") + " skipped";
}

}  // namespace corvane::cli
