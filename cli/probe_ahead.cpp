#include "cli/probe_ahead.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <new>
#include <sstream>
#include <thread>

#include "cli/batch.h"
#include "cli/hex_text.h"
#include "cli/input_check.h"
#include "cli/interrupt.h"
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

// One probed input as a line: index, duration, picture subtitles, then the
// codecs and the reason as hex.
std::string result_line(size_t index, const ProbedInput& probed) {
  char head[64];
  std::snprintf(head, sizeof head, "%zu\t%.6f\t%d\t", index, probed.duration_seconds, probed.picture_subtitles);
  return head + to_hex(probed.picture_subtitle_codecs) + '\t' + to_hex(probed.reason) + '\n';
}

void take_result_line(const std::string& line, std::vector<ProbedInput>& results, std::vector<char>& probed) {
  std::istringstream in(line);
  size_t index = 0;
  ProbedInput result;
  std::string codecs, reason;
  if (!(in >> index >> result.duration_seconds >> result.picture_subtitles) || index >= results.size()) return;
  in.ignore(1);
  std::getline(in, codecs, '\t');
  std::getline(in, reason);
  result.picture_subtitle_codecs = from_hex(codecs);
  result.reason = from_hex(reason);
  results[index] = std::move(result);
  probed[index] = 1;
}

// In the probe process: probes, writes the results, ends.
[[noreturn]] void run_probe_process(const std::vector<std::string>& paths, int threads, int pipe_end) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  name_this_thread(kProbeThread);
  std::vector<char> probed;
  const std::vector<ProbedInput> results = probe_with_threads(paths, threads, probed);
  std::string lines;
  for (size_t i = 0; i < results.size(); ++i) {
    if (probed[i]) lines += result_line(i, results[i]);
  }
  for (size_t written = 0; written < lines.size();) {
    const ssize_t n = ::write(pipe_end, lines.data() + written, lines.size() - written);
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
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  std::cout.flush();
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    ::close(fds[0]);
    run_probe_process(paths, threads, fds[1]);
  }
  ::close(fds[1]);
  if (pid < 0) {
    ::close(fds[0]);
    return;
  }
  std::string unread;
  char buffer[4096];
  bool stopped = false;
  for (;;) {
    const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) {
      // A stop sent to this process alone also ends the probe.
      if (interrupted() && !stopped) stopped = ::kill(pid, SIGTERM) == 0;
      continue;
    }
    if (got <= 0) break;
    unread.append(buffer, static_cast<size_t>(got));
    for (size_t end; (end = unread.find('\n')) != std::string::npos; unread.erase(0, end + 1))
      take_result_line(unread.substr(0, end), results, probed);
  }
  ::close(fds[0]);
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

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
  std::vector<char> probed(paths.size(), 0);
  threads = std::clamp(threads, 1, std::min(kMaxProbeThreads, static_cast<int>(paths.size())));
  if (threads > 1) probe_in_own_process(paths, threads, results, probed);
  // What it left, and every refusal, probed here alone: a probe beside
  // others may have run short of memory where one alone does not.
  for (size_t i = 0; i < paths.size() && !interrupted(); ++i) {
    if (!probed[i] || !results[i].reason.empty())
      results[i] = probe_for_batch(paths[i], job_record(), engine_globals());
  }
  return results;
}

}  // namespace corvane::cli
