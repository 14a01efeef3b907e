// An entry written into a resumable part and stopped by the user: by default
// the stop ends it as a shorter file, as any output; a program that keeps
// parts for a later run finds the part instead, with what was converted.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/output/part_file.h"
#include "engine/output/part_output.h"
#include "engine/run/job_record.h"
#include "engine/run/worker.h"
#include "support/clips.h"
#include "support/media_probe.h"
#include "support/scratch_folder.h"
#include "worker_job.h"

namespace {

using namespace corvane::test;

struct StopCase {
  const char* name;
  bool keep_part;
};

class PartStop : public ::testing::TestWithParam<StopCase> {
 protected:
  void TearDown() override {
    corvane::wait_worker();
    corvane::keep_parts_when_stopped(false);
  }
  ScratchFolder scratch_;
};

TEST_P(PartStop, StoppedEntryIsAShorterFileOrItsKeptPart) {
  const auto outputs = fill_job({fixture("ten_seconds.mp4")}, scratch_.path());
  corvane::JobRecord& job = corvane::job_record();
  job.duration_seconds[0] = 10;
  job.video_width = 640;
  job.video_height = 360;
  const std::string part = corvane::resumable_part_path(outputs[0], fixture("ten_seconds.mp4"));
  job.part_paths[0] = part;
  corvane::keep_parts_when_stopped(GetParam().keep_part);
  ASSERT_TRUE(corvane::start_worker(job));
  while (corvane::worker_running() && job.percent.load() < 20)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  job.cancel_requested = true;
  corvane::wait_worker();
  EXPECT_EQ(status_of(0), corvane::kFilePending);
  EXPECT_EQ(std::filesystem::exists(part), GetParam().keep_part);
  EXPECT_EQ(std::filesystem::exists(outputs[0]), !GetParam().keep_part);
  if (!GetParam().keep_part) {
    EXPECT_EQ(decode_errors(outputs[0]), "");
    EXPECT_GT(duration_seconds(outputs[0]), 1.0);
    EXPECT_LT(duration_seconds(outputs[0]), 9.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Stops, PartStop,
                         ::testing::Values(StopCase{"shorter_file", false}, StopCase{"part_kept", true}),
                         [](const auto& item) { return std::string(item.param.name); });

}  // namespace
