#include "cli/probe_ahead.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <thread>

#include "cli/batch.h"
#include "cli/child_process.h"
#include "cli/child_protocol.h"
#include "cli/input_check.h"
#include "cli/interrupt.h"
#include "engine/run/failure_text.h"
#include "engine/run/thread_name.h"

namespace corvane::cli {
namespace {

// Enough to probe 200 short files in a tenth of a second.
constexpr int kMaxProbeThreads = 8;

// Probes every path on up to threads threads; probed[i] tells which were
// (a stop signal ends it early).
std::vector<ProbedInput> probe_with_threads(const std::vector<std::string>& paths, int threads,
                                            std::vector<char>& probed) {
  std::vector<ProbedInput> results(paths.size());
  probed.assign(paths.size(), 0);
  std::atomic<size_t> next{0};
  const auto probe_the_rest = [&](JobRecord& job, EngineGlobals& globals) {
    for (size_t i; !interrupted() && (i = next.fetch_add(1)) < paths.size();) {
      results[i] = probe_for_batch(paths[i], job, globals);
      probed[i] = 1;
    }
  };
  const auto helper = [&] {
    name_this_thread(kProbeThread);
    // A record is large: one per thread, reused from file to file. Without
    // memory for it, the other threads probe the rest.
    std::unique_ptr<JobRecord> job;
    std::unique_ptr<EngineGlobals> globals;
    try {
      job = std::make_unique<JobRecord>();
      globals = std::make_unique<EngineGlobals>();
    } catch (const std::bad_alloc&) {
      return;
    }
    probe_the_rest(*job, *globals);
  };
  std::vector<std::thread> helpers;
  for (int t = 1; t < threads; ++t) {
    try {
      helpers.emplace_back(helper);
    } catch (const std::exception&) {
      break;  // fewer threads, same results
    }
  }
  probe_the_rest(job_record(), engine_globals());
  for (std::thread& thread : helpers) thread.join();
  return results;
}

// In the probe process: probes, writes the results, ends.
[[noreturn]] void run_probe_process(const std::vector<std::string>& paths, int threads) {
  name_this_thread(kProbeThread);
  std::vector<char> probed;
  const std::vector<ProbedInput> results = probe_with_threads(paths, threads, probed);
  std::string lines;
  for (size_t i = 0; i < results.size(); ++i) {
    if (probed[i]) lines += probe_result_line(i, results[i]);
  }
  for (size_t written = 0; written < lines.size();) {
    const ssize_t n = ::write(STDOUT_FILENO, lines.data() + written, lines.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  _exit(EXIT_SUCCESS);
}

// The threaded probe in a process of its own: the threads' memory arenas and
// stacks would otherwise stay reserved in this process and in every child
// forked from it later. What it could not probe stays unmarked.
void probe_in_own_process(const std::vector<std::string>& paths, int threads, std::vector<ProbedInput>& results,
                          std::vector<char>& probed) {
  // From here on a stop signal comes in only inside the wait.
  const StopSignalsHeld held;
  if (interrupted()) return;
  ChildStart start;
  start.mask = held.open_mask();
  ChildProcess probe(start, [&] { run_probe_process(paths, threads); });
  if (!probe.running()) return;
  const auto take_line = [&](const std::string& line) { take_probe_result_line(line, results, probed); };
  bool ended = false;
  pollfd fd{probe.fd(), POLLIN, 0};
  while (!ended && !interrupted()) {
    if (ppoll(&fd, 1, nullptr, &held.open_mask()) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    ended = !probe.read_lines(take_line);
  }
  // A stop ends the probe at once: its results are no longer wanted.
  if (!ended) probe.signal(SIGKILL);
  int wait_status = 0;
  probe.reap(wait_status);
}

// The picture's size and, where the rate tells it, how many frames it has.
PictureSize probed_picture(const JobRecord& job, double seconds) {
  PictureSize picture{job.source_width, job.source_height, 0};
  if (job.source_frame_rate_num > 0 && job.source_frame_rate_den > 0 && seconds > 0)
    picture.frames = static_cast<int64_t>(std::ceil(seconds * job.source_frame_rate_num / job.source_frame_rate_den));
  return picture;
}

// A refusal that memory running short may have caused.
bool memory_ran_short(const ProbedInput& probed) {
  return probed.reason.find(failure_text(AVERROR(ENOMEM))) != std::string::npos ||
         probed.reason.find(std::strerror(ENOMEM)) != std::string::npos;
}

}  // namespace

ProbedInput probe_for_batch(const std::string& path, JobRecord& job, EngineGlobals& globals) {
  ProbedInput probed;
  probed.reason = probe_input(path, job, globals);
  if (!probed.reason.empty()) return probed;
  probed.duration_seconds = probed_duration_seconds(job);
  probed.picture = probed_picture(job, probed.duration_seconds);
  probed.picture_subtitles = job.probe_tracks.picture_subtitles();
  if (probed.picture_subtitles > 0) probed.picture_subtitle_codecs = job.probe_tracks.picture_subtitle_codecs();
  probed.undecodable_main = job.probe_tracks.undecodable_tracks(false);
  probed.undecodable_all = job.probe_tracks.undecodable_tracks(true);
  return probed;
}

std::vector<ProbedInput> probe_inputs(const std::vector<std::string>& paths, int threads,
                                      const std::vector<char>& found) {
  std::vector<ProbedInput> results(paths.size());
  std::vector<char> probed(paths.size(), 0);
  threads = std::clamp(threads, 1, std::min(kMaxProbeThreads, static_cast<int>(paths.size())));
  if (threads > 1) probe_in_own_process(paths, threads, results, probed);
  // What it left, and every refusal, probed here alone: a probe beside
  // others may have run short of memory where one alone does not.
  for (size_t i = 0; i < paths.size() && !interrupted(); ++i) {
    const bool again = !results[i].reason.empty() && (i >= found.size() || !found[i] || memory_ran_short(results[i]));
    if (!probed[i] || again) results[i] = probe_for_batch(paths[i], job_record(), engine_globals());
  }
  return results;
}

}  // namespace corvane::cli
