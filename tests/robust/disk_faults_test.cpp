// Faults of the disk and the folders during a batch: the entry concerned ends
// failed, nothing crashes, and the rest of the batch is converted.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "engine/input/probe.h"
#include "robust_support.h"

namespace {

using namespace robust;

class DiskFaults : public ::testing::Test {
 protected:
  void SetUp() override { av_log_set_level(AV_LOG_QUIET); }
  ScratchFolder scratch_;
};

// A full disk: in a child process no file may grow beyond a limit. The long
// clip's output passes it, the short clip's stays below.
TEST_F(DiskFaults, OutputThatStopsBeingWritableFailsOnlyThatEntry) {
  const std::vector<BatchEntry> entries = {
      {fixture("ten_seconds.mp4"), scratch_.file("long.mp4"), 10},
      {fixture("h264_aac.mp4"), scratch_.file("short.mp4"), 2},
  };
  constexpr rlim_t kLimit = 200 * 1024;
  int statuses[2];
  ASSERT_EQ(::pipe(statuses), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(statuses[0]);
    std::signal(SIGXFSZ, SIG_IGN);  // writes past the limit then fail with EFBIG
    const rlimit limit{kLimit, kLimit};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    fill_job(entries);
    run_batch();
    const int8_t result[2] = {static_cast<int8_t>(status_of(0)), static_cast<int8_t>(status_of(1))};
    const bool sent = ::write(statuses[1], result, sizeof result) == static_cast<ssize_t>(sizeof result);
    ::_exit(sent && corvane::job_record().current_file == 2 ? 0 : 1);
  }
  ::close(statuses[1]);
  int8_t result[2] = {0, 0};
  const ssize_t got = ::read(statuses[0], result, sizeof result);
  ::close(statuses[0]);
  int exit_status = 0;
  ASSERT_EQ(::waitpid(child, &exit_status, 0), child);
  ASSERT_TRUE(WIFEXITED(exit_status)) << "the batch process was ended by signal " << WTERMSIG(exit_status);
  EXPECT_EQ(WEXITSTATUS(exit_status), 0);
  ASSERT_EQ(got, 2);
  EXPECT_EQ(result[0], corvane::kFileFailed);
  EXPECT_EQ(result[1], corvane::kFileDone);
  // The partial output is removed, so it does not hold on to the space.
  EXPECT_FALSE(fs::exists(entries[0].output_path));
  EXPECT_EQ(std::distance(fs::directory_iterator(scratch_.path()), fs::directory_iterator()), 1);
  EXPECT_EQ(decode_errors(entries[1].output_path), "");
}

// The folder of the first two outputs goes away while the first is written.
TEST_F(DiskFaults, OutputFolderRemovedDuringTheBatch) {
  const std::string doomed = scratch_.folder("doomed");
  const std::string kept = scratch_.folder("kept");
  const std::vector<BatchEntry> entries = {
      {fixture("ten_seconds.mp4"), doomed + "/first.mp4", 10},
      {fixture("h264_aac.mp4"), doomed + "/second.mp4", 2},
      {fixture("h264_aac.mp4"), kept + "/third.mp4", 2},
  };
  fill_job(entries);
  bool removed = false;
  run_batch([&](int current) {
    if (!removed && current == 0 && !fs::is_empty(doomed)) {
      fs::remove_all(doomed);
      removed = true;
    }
  });
  ASSERT_TRUE(removed);
  EXPECT_EQ(corvane::job_record().current_file.load(), 3);
  // Done would claim a file that is no longer there.
  EXPECT_EQ(status_of(0), corvane::kFileFailed);
  EXPECT_EQ(status_of(1), corvane::kFileFailed);
  EXPECT_EQ(status_of(2), corvane::kFileDone);
  EXPECT_EQ(decode_errors(entries[2].output_path), "");
}

TEST_F(DiskFaults, InputDeletedBetweenProbeAndStart) {
  const std::string input = scratch_.file("added.mp4");
  fs::copy_file(fixture("h264_aac.mp4"), input);
  corvane::JobRecord& job = corvane::job_record();
  job.probe_path = input;
  ASSERT_EQ(corvane::probe_media(job), 0);
  fs::remove(input);

  fill_job({{input, scratch_.file("gone.mp4"), 2}, {fixture("h264_aac.mp4"), scratch_.file("there.mp4"), 2}});
  run_batch();
  EXPECT_EQ(status_of(0), corvane::kFileFailed);
  EXPECT_EQ(status_of(1), corvane::kFileDone);
  EXPECT_EQ(decode_errors(scratch_.file("there.mp4")), "");
}

}  // namespace
