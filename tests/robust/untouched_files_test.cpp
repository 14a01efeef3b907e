// A batch never changes its inputs and never writes over a file that exists:
// checksums of every input and every file already in the output folder are
// the same before and after.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <set>

#include "engine/output/output_claim.h"
#include "engine/output/output_names.h"
#include "robust_support.h"

namespace {

using namespace robust;

struct Fingerprint {
  std::string sha256;
  struct timespec modified {};
};

Fingerprint fingerprint_of(const std::string& path) {
  Fingerprint print;
  print.sha256 = sha256_of(path);
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) print.modified = info.st_mtim;
  return print;
}

TEST(UntouchedFiles, InputsAndExistingFilesKeepTheirBytes) {
  av_log_set_level(AV_LOG_QUIET);
  ScratchFolder scratch;
  const std::string in = scratch.folder("in");
  const std::string out = scratch.folder("out");
  const std::string clip = in + "/clip.mp4";
  const std::string avi = in + "/other.avi";
  const std::string broken = in + "/broken.mp4";
  fs::copy_file(fixture("h264_aac.mp4"), clip);
  fs::copy_file(fixture("mpeg4.avi"), avi);
  const std::string bytes = read_bytes(fixture("h264_aac.mp4"));
  write_bytes(broken, bytes.substr(0, bytes.size() / 2));
  write_bytes(out + "/clip.mp4", "an older clip.mp4\n");
  write_bytes(out + "/clip(0).mp4", "an older clip(0).mp4\n");

  const std::string chosen = corvane::unique_output_path(*corvane::plain_output_path(out, clip), {});
  ASSERT_EQ(chosen, out + "/clip(1).mp4");
  const std::vector<BatchEntry> entries = {
      {clip, chosen, 2},
      {avi, out + "/other.mp4", 1},
      {broken, out + "/broken.mp4", 2},
      // A file of the chosen name appeared after the names were made.
      {clip, out + "/clip.mp4", 2},
      // The output named like the input itself.
      {avi, avi, 1},
  };
  const std::vector<std::string> kept = {clip, avi, broken, out + "/clip.mp4", out + "/clip(0).mp4"};
  std::map<std::string, Fingerprint> before;
  for (const std::string& path : kept) before[path] = fingerprint_of(path);

  // The kernel reports every file of these that is opened for writing and
  // closed, changed, or has its attributes changed.
  const int watcher = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watcher, 0);
  for (const std::string& path : kept) {
    ASSERT_GE(::inotify_add_watch(watcher, path.c_str(), IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB), 0) << path;
  }

  fill_job(entries);
  run_batch();

  alignas(struct inotify_event) char events[4096];
  const ssize_t reported = ::read(watcher, events, sizeof events);
  ::close(watcher);
  EXPECT_LT(reported, 0) << "an input or existing file was opened for writing or changed";

  for (const std::string& path : kept) {
    const Fingerprint after = fingerprint_of(path);
    EXPECT_EQ(after.sha256, before[path].sha256) << path;
    EXPECT_EQ(after.modified.tv_sec, before[path].modified.tv_sec) << path;
    EXPECT_EQ(after.modified.tv_nsec, before[path].modified.tv_nsec) << path;
  }
  EXPECT_EQ(status_of(0), corvane::kFileDone);
  EXPECT_EQ(status_of(1), corvane::kFileDone);
  // A name taken by then moves on to the next free "(n)" one.
  EXPECT_EQ(status_of(3), corvane::kFileDone);
  EXPECT_EQ(status_of(4), corvane::kFileDone);
  const corvane::JobRecord& job = corvane::job_record();
  EXPECT_EQ(job.output_paths[3], out + "/clip(2).mp4");
  EXPECT_EQ(job.output_paths[4], in + "/other(0).avi");
  for (const int entry : {0, 3, 4}) EXPECT_EQ(decode_errors(job.output_paths[entry]), "") << entry;
}

// Someone else creates the output's name just before the worker takes it
// (the last moment it can happen): theirs is kept, ours moves on.
std::string g_raced_name;

void create_before_claim(const std::string& name) {
  if (!g_raced_name.empty() || name.find("raced") == std::string::npos) return;
  g_raced_name = name;
  write_bytes(name, "someone else's\n");
}

TEST(UntouchedFiles, ANameTakenJustBeforeTheOutputClaimsItIsKept) {
  av_log_set_level(AV_LOG_QUIET);
  ScratchFolder scratch;
  const std::string planned = scratch.file("raced.mp4");
  fill_job({{fixture("h264_aac.mp4"), planned, 2}});
  g_raced_name.clear();
  corvane::set_claim_hook(create_before_claim);
  run_batch();
  corvane::set_claim_hook(nullptr);

  EXPECT_EQ(g_raced_name, planned);
  EXPECT_EQ(read_bytes(planned), "someone else's\n");
  EXPECT_EQ(status_of(0), corvane::kFileDone);
  const std::string taken = corvane::job_record().output_paths[0];
  EXPECT_EQ(taken, scratch.file("raced(0).mp4"));
  EXPECT_EQ(decode_errors(taken), "");
  EXPECT_NEAR(duration_seconds(taken), 2.0, 0.1);
}

}  // namespace
