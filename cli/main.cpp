// corvane-cli: converts video files into MP4 (H.264 + AAC) with the engine
// the windows use.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <set>
#include <thread>

extern "C" {
#include <libavutil/avutil.h>
#include <libavutil/log.h>
}

#include "cli/batch.h"
#include "cli/input_check.h"
#include "cli/interrupt.h"
#include "cli/options.h"
#include "cli/progress.h"
#include "engine/worker.h"

namespace {

using namespace corvane;
using namespace corvane::cli;

constexpr int kExitConverted = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitInterrupted = 130;
constexpr auto kPollPeriod = std::chrono::milliseconds(150);

void print_error(const std::string& text) { std::fprintf(stderr, "corvane-cli: %s\n", text.c_str()); }

void print_version() {
  std::printf("corvane-cli %s\n", CORVANE_VERSION);
  std::printf("FFmpeg %s\n", av_version_info());
}

bool is_folder(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_directory(std::filesystem::u8path(path), ec);
}

// Runs the filled batch to its end and reports it; returns how many converted.
int run_batch(const std::vector<BatchEntry>& batch, JobRecord& job, ProgressStyle style) {
  ProgressDisplay display(batch, style);
  bool announced = false;
  while (worker_running()) {
    if (interrupted() && !announced) {
      display.message("corvane-cli: interrupted; finishing the current file (Ctrl-C again quits at once)");
      announced = true;
    }
    display.update(job);
    std::this_thread::sleep_for(kPollPeriod);
  }
  wait_worker();
  return display.finish(job);
}

// A standard descriptor that was closed would be handed to the next file
// opened, and the progress lines written into an output: each closed one is
// opened on /dev/null.
void reopen_closed_standard_descriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  reopen_closed_standard_descriptors();
  const ParseResult parsed = parse_cli_options(argc, argv, std::cin);
  if (!parsed.error.empty()) {
    print_error(parsed.error);
    std::fprintf(stderr, "Try 'corvane-cli --help'.\n");
    return kExitUsage;
  }
  const CliOptions& options = parsed.options;
  if (options.show_help) {
    std::fputs(usage_text().c_str(), stdout);
    return kExitConverted;
  }
  if (options.show_version) {
    print_version();
    return kExitConverted;
  }
  if (!options.probe_only && !is_folder(options.output_folder)) {
    print_error("-o: '" + options.output_folder + "' is not an existing folder");
    return kExitUsage;
  }
  av_log_set_level(options.verbose ? AV_LOG_INFO : AV_LOG_ERROR);

  JobRecord& job = job_record();
  install_interrupt_handler(job.cancel_requested);

  // Probe every input first; refused ones are reported and left out.
  const ProgressStyle style = progress_style(options.json);
  bool any_refused = false;
  std::vector<BatchEntry> batch;
  std::set<std::string> taken_outputs;
  for (const std::string& path : options.inputs) {
    if (interrupted()) return kExitInterrupted;
    std::string reason = probe_input(path, job);
    if (reason.empty() && options.probe_only) {
      std::printf("%s\n", (options.json ? probe_json(path, job) : probe_line(path, job)).c_str());
      std::fflush(stdout);
      continue;
    }
    std::string output;
    if (reason.empty()) {
      output = choose_output_path(options.output_folder, path, taken_outputs);
      if (output.empty()) reason = "its file name has no extension";
    }
    if (!reason.empty()) {
      report_refusal(style, path, reason);
      any_refused = true;
      continue;
    }
    batch.push_back({path, output, probed_duration_seconds(job)});
  }
  if (interrupted()) return kExitInterrupted;
  if (options.probe_only) return any_refused ? kExitFailed : kExitConverted;
  if (batch.empty()) {
    print_error("nothing to convert");
    return kExitFailed;
  }

  fill_job_record(options, batch, job);
  // A Ctrl-C from before the record was filled stops here; a later one
  // reaches the worker through cancel_requested.
  if (interrupted()) return kExitInterrupted;
  if (!start_worker(job)) {
    print_error("the conversion could not be started");
    return kExitFailed;
  }
  const int converted = run_batch(batch, job, style);
  if (interrupted()) return kExitInterrupted;
  return any_refused || converted < static_cast<int>(batch.size()) ? kExitFailed : kExitConverted;
}
