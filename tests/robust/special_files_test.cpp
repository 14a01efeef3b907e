// Inputs that are not regular files (a FIFO, a device) are refused by the
// probe and the worker at once, never read.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "engine/input/probe.h"
#include "robust_support.h"

namespace {

using namespace robust;

// A FIFO without a writer and a symlink to a device go through the probe, then through one batch
// together with a good clip.
TEST(SpecialFiles, FifosAndDevicesAreRefusedWithoutBeingRead) {
  av_log_set_level(AV_LOG_QUIET);
  ScratchFolder scratch;
  const std::string fifo = scratch.file("stream.mp4");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string device = scratch.file("zero.h264");
  fs::create_symlink("/dev/zero", device);

  corvane::JobRecord& job = corvane::job_record();
  {
    // Opening a FIFO for reading normally blocks until a writer comes, and /dev/zero never ends,
    // so a probe that read them would hang; the watchdog ends the program after 30 s instead.
    Watchdog watchdog(std::chrono::seconds(30));
    for (const std::string& path : {fifo, device}) {
      watchdog.step("probe " + path);
      job.probe_path = path;
      EXPECT_EQ(corvane::probe_media(job), corvane::kProbeNoVideo) << path;
    }
  }
  // The good clip comes last, so its success shows that two refused entries do not stop the batch.
  fill_job({{fifo, scratch.file("from-fifo.mp4"), 2},
            {device, scratch.file("from-device.mp4"), 2},
            {fixture("h264_aac.mp4"), scratch.file("good.mp4"), 2}});
  run_batch();
  for (const int entry : {0, 1}) {
    EXPECT_EQ(status_of(entry), corvane::kFileFailed);
    EXPECT_EQ(job.failure_reasons[entry], "cannot open the input: not a regular file");
  }
  EXPECT_EQ(status_of(2), corvane::kFileDone);
  EXPECT_FALSE(fs::exists(scratch.file("from-fifo.mp4")));
  EXPECT_FALSE(fs::exists(scratch.file("from-device.mp4")));
}

}  // namespace
