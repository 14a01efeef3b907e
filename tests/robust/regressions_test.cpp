// Files that once made the probe or the worker go wrong, kept under
// tests/fixtures/regressions: each is probed and converted without a crash,
// and a done entry's output holds something and decodes cleanly.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/input/probe.h"
#include "robust_support.h"

namespace {

using namespace robust;

std::vector<std::string> regression_files() {
  std::vector<std::string> files;
  for (const auto& item : fs::directory_iterator(regressions_folder())) {
    if (item.is_regular_file()) files.push_back(item.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(Regressions, EveryFileIsProbedAndEndsDoneWithContentOrFailed) {
  av_log_set_level(AV_LOG_QUIET);
  const std::vector<std::string> files = regression_files();
  ASSERT_FALSE(files.empty());
  ScratchFolder outputs;
  std::vector<BatchEntry> entries;
  {
    Watchdog watchdog(kEntryLimit);
    corvane::JobRecord& job = corvane::job_record();
    for (const std::string& file : files) {
      watchdog.step("probe " + file);
      job.probe_path = file;
      EXPECT_LE(corvane::probe_media(job), 0) << file;
      entries.push_back({file, "", 2});
    }
  }
  // Once at a small target size, once keeping the source's size (the
  // encoder then sees whatever size the damage left).
  for (const bool keep_source_size : {false, true}) {
    SCOPED_TRACE(keep_source_size ? "source size" : "target size");
    for (BatchEntry& entry : entries) {
      const std::string prefix = keep_source_size ? "source-" : "target-";
      entry.output_path = outputs.file(prefix + fs::path(entry.input_path).stem().string() + ".mp4");
    }
    fill_job(entries);
    corvane::JobRecord& job = corvane::job_record();
    if (keep_source_size) {
      job.keep_source_size = true;
      job.video_width = job.video_height = 0;
    }
    run_batch();
    for (size_t i = 0; i < entries.size(); ++i) {
      SCOPED_TRACE(entries[i].input_path);
      const int status = status_of(static_cast<int>(i));
      EXPECT_TRUE(status == corvane::kFileDone || status == corvane::kFileFailed) << status;
      if (status != corvane::kFileDone) continue;
      EXPECT_FALSE(stream_codecs(entries[i].output_path, "video").empty() &&
                   stream_codecs(entries[i].output_path, "audio").empty());
      EXPECT_EQ(decode_errors(entries[i].output_path), "");
    }
  }
}

}  // namespace
