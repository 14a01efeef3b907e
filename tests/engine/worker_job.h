#pragma once
// A batch of the media tests: each input converted into folder as out<i>.mp4.
#include <filesystem>
#include <string>
#include <vector>

#include "support/batch_job.h"

namespace {

using corvane::test::status_of;
using corvane::test::test_targets;

// Loads the inputs as a batch; returns the output paths.
inline std::vector<std::string> fill_job(const std::vector<std::string>& inputs, const std::filesystem::path& folder,
                                         const corvane::BatchTargets& targets = test_targets()) {
  std::vector<corvane::BatchEntry> entries;
  std::vector<std::string> outputs;
  for (size_t i = 0; i < inputs.size(); ++i) {
    outputs.push_back((folder / ("out" + std::to_string(i) + ".mp4")).string());
    entries.push_back({inputs[i], outputs.back(), 2});
  }
  corvane::test::load_test_batch(entries, targets);
  return outputs;
}

}  // namespace
