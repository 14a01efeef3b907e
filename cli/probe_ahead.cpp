#include "cli/probe_ahead.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <thread>

#include "cli/batch.h"
#include "cli/input_check.h"
#include "cli/interrupt.h"
#include "engine/thread_name.h"

namespace corvane::cli {
namespace {

// Enough to probe 200 short files in a tenth of a second.
constexpr int kMaxProbeThreads = 8;

}  // namespace

ProbedInput probe_for_batch(const std::string& path, JobRecord& job, EngineGlobals& globals) {
  ProbedInput probed;
  probed.reason = probe_input(path, job, globals);
  if (!probed.reason.empty()) return probed;
  probed.duration_seconds = probed_duration_seconds(job);
  probed.picture_subtitles = job.probe_tracks.picture_subtitles();
  if (probed.picture_subtitles > 0) probed.picture_subtitle_codecs = job.probe_tracks.picture_subtitle_codecs();
  return probed;
}

std::vector<ProbedInput> probe_inputs(const std::vector<std::string>& paths, int threads) {
  std::vector<ProbedInput> results(paths.size());
  std::vector<char> by_helper(paths.size(), 0);
  std::atomic<size_t> next{0};
  const auto probe_the_rest = [&](JobRecord& job, EngineGlobals& globals, bool helper) {
    for (size_t i; !interrupted() && (i = next.fetch_add(1)) < paths.size();) {
      results[i] = probe_for_batch(paths[i], job, globals);
      by_helper[i] = helper;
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
    probe_the_rest(*job, *globals, true);
  };
  std::vector<std::thread> helpers;
  const int wanted = std::clamp(threads, 1, std::min(kMaxProbeThreads, static_cast<int>(paths.size())));
  for (int t = 1; t < wanted; ++t) {
    try {
      helpers.emplace_back(helper);
    } catch (const std::exception&) {
      break;  // fewer threads, same results
    }
  }
  probe_the_rest(job_record(), engine_globals(), false);
  for (std::thread& thread : helpers) thread.join();
  // A refusal is told as a probe alone gives it: a probe beside others may
  // have run short of memory where one alone does not.
  for (size_t i = 0; i < paths.size() && !interrupted(); ++i) {
    if (by_helper[i] && !results[i].reason.empty())
      results[i] = probe_for_batch(paths[i], job_record(), engine_globals());
  }
  return results;
}

}  // namespace corvane::cli
