// corvane-cli: converts video files into MP4 (H.264 + AAC) with the engine
// the windows use.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <set>

extern "C" {
#include <libavutil/avutil.h>
#include <libavutil/log.h>
}

#include "cli/batch.h"
#include "cli/child_conversion.h"
#include "cli/child_protocol.h"
#include "cli/input_check.h"
#include "cli/interrupt.h"
#include "cli/json_log.h"
#include "cli/memory_plan.h"
#include "cli/options.h"
#include "cli/parallel_batch.h"
#include "cli/probe_ahead.h"
#include "cli/progress.h"
#include "cli/run_cli.h"
#include "corvane_version.h"
#include "engine/output/output_claim.h"
#include "engine/output/output_names.h"
#include "engine/output/source_record.h"
#include "engine/run/batch.h"
#include "engine/run/failure_text.h"
#include "engine/run/memory_budget.h"
#include "engine/run/skip_done.h"
#include "engine/run/thread_name.h"
#include "engine/run/thread_plan.h"
#include "engine/run/worker.h"
#include "platform/shown_name.h"

namespace {

using namespace corvane;
using namespace corvane::cli;
using platform::shown_name;

constexpr int kExitConverted = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitInterrupted = 130;
constexpr auto kDisplayPeriod = std::chrono::milliseconds(150);

void print_error(const std::string& text) { std::fprintf(stderr, "corvane-cli: %s\n", text.c_str()); }

void print_version() {
  std::printf("corvane-cli %s\n", CORVANE_VERSION);
  std::printf("FFmpeg %s\n", av_version_info());
}

bool is_folder(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_directory(std::filesystem::u8path(path), ec);
}

// Every batch side by side by default: one file alone leaves processors idle
// through its set-up, its end and the encoder's start, and its stages do not
// keep a large machine busy even between.
int default_jobs() { return thread_plan(machine_cores()).batch_jobs; }

// --cores as it can be had: at most the processors this process may run on
// (more only makes threads wait for each other); said when it is cut.
int planned_cores(int asked, ProgressStyle style) {
  const int machine = machine_cores();
  if (asked <= machine) return asked;
  report_message(style, "corvane-cli: --cores " + std::to_string(asked) + ": this machine has " +
                            std::to_string(machine) + " processors; planning for " + std::to_string(machine));
  return machine;
}

std::string unheld_text(const std::string& file_system) {
  return "the output folder's file system (" + file_system + ") cannot hold " + kUnheldCharacters +
         ", control characters, bytes that are not UTF-8, or a dot or space at the end of a name";
}

// Tells when the output's name had characters the folder cannot hold.
void note_mended_name(ProgressStyle style, const std::string& input, const std::string& folder,
                      const std::string& output, const std::string& file_system) {
  const std::optional<std::string> plain = plain_output_path(folder, input);
  if (!plain || windows_safe_name(file_name_of(*plain)) == file_name_of(*plain)) return;
  report_note(style, input, unheld_text(file_system) + ": written as '" + shown_name(file_name_of(output)) + "'");
}

// For a parent converting several files at once: the current file's percent
// on every period, at the end each file's output name and failure reason; the
// exit status tells how it ended.
// Returns how many converted.
int report_progress_lines(JobRecord& job) {
  do {
    std::printf("%s\n", child_progress_line(std::max(0, job.percent.load(std::memory_order_relaxed))).c_str());
    std::fflush(stdout);
  } while (!wait_worker_for(kDisplayPeriod));
  wait_worker();
  int converted = 0;
  for (int i = 0; i < job.file_count; ++i) {
    if (job.file_status[i].load(std::memory_order_acquire) == kFileDone) ++converted;
    // What its output left out or cut, the name the output took in the end,
    // why a file failed, how much it holds.
    for (const std::string& note : job.entry_notes[i]) std::printf("%s\n", child_note_line(note).c_str());
    std::printf("%s\n", child_output_line(job.output_paths[i]).c_str());
    if (!job.failure_reasons[i].empty()) std::printf("%s\n", child_failure_line(job.failure_reasons[i]).c_str());
    std::printf("%s\n", child_media_line(job.media_seconds[i]).c_str());
  }
  std::fflush(stdout);
  return converted;
}

// Runs the filled batch to its end and reports it; returns how many converted.
int run_batch(const std::vector<BatchEntry>& batch, JobRecord& job, ProgressStyle style, int refused, int skipped) {
  ProgressDisplay display(batch, style);
  display.set_refused(refused);
  display.set_skipped(skipped);
  bool announced = false;
  // The display is redrawn every period; the wait ends as soon as the worker does.
  do {
    if (interrupted() && !announced) {
      display.message("corvane-cli: interrupted; finishing the current file (Ctrl-C again quits at once)");
      announced = true;
    }
    display.update(job);
  } while (!wait_worker_for(kDisplayPeriod));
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

namespace corvane::cli {

int run_cli(int argc, char** argv) {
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
  if (!options.probe_only && options.exact_output.empty() && !is_folder(options.output_folder)) {
    print_error("-o: '" + shown_name(options.output_folder) + "' is not an existing folder");
    return kExitUsage;
  }
  av_log_set_level(options.verbose ? AV_LOG_INFO : AV_LOG_ERROR);
  if (options.json) send_ffmpeg_log_as_json();

  // A child of a side-by-side batch shows as its file in top and ps.
  if (options.file_number > 0) name_this_thread("file " + std::to_string(options.file_number));
  JobRecord& job = job_record();
  install_interrupt_handler(job.cancel_requested);
  if (options.as_child) quit_when_parent_goes();

  // Probe every input first; refused ones are reported and left out.
  const ProgressStyle style = progress_style(options.json);
  const int cores = planned_cores(options.cores, style);
  // Names the output folder's file system cannot hold are mended before any
  // conversion, not found out at its end.
  const std::string restricted =
      restricted_file_system(options.exact_output.empty() ? options.output_folder : folder_of(options.exact_output));
  int refused = 0;
  // --skip-done: inputs an earlier run's output holds already, and those outputs.
  int skipped = 0;
  std::set<std::string> skipped_outputs;
  const BatchTargets targets = batch_targets(options);
  std::vector<BatchEntry> batch;
  std::vector<PictureSize> pictures;  // each entry's, for its memory
  std::set<std::string> taken_outputs;
  // A child's one input was probed by its parent; a batch's inputs are
  // probed several at once, --probe's one after the other as it prints them.
  const bool probed = options.probed_duration >= 0 && !options.exact_output.empty();
  const std::vector<ProbedInput> batch_probes =
      probed || options.probe_only ? std::vector<ProbedInput>() : probe_inputs(options.inputs, machine_cores());
  const int64_t memory = memory_budget();
  for (size_t i = 0; i < options.inputs.size(); ++i) {
    const std::string& path = options.inputs[i];
    if (interrupted()) return kExitInterrupted;
    if (options.probe_only) {
      const std::string reason = probe_input(path, job);
      if (reason.empty()) {
        std::printf("%s\n", (options.json ? probe_json(path, job) : probe_line(path, job)).c_str());
        std::fflush(stdout);
      } else {
        report_refusal(style, path, reason);
        ++refused;
      }
      continue;
    }
    ProbedInput probe;
    if (probed)
      probe.duration_seconds = options.probed_duration;
    else
      probe = batch_probes[i];
    std::string& reason = probe.reason;
    std::string output = options.exact_output;
    if (reason.empty() && output.empty() && options.skip_done) {
      const std::optional<std::string> plain = plain_output_path(options.output_folder, path);
      const std::optional<std::string> done =
          plain ? converted_output(*plain, path, probe.duration_seconds, targets, skipped_outputs) : std::nullopt;
      if (done) {
        report_skipped(style, path, *done);
        ++skipped;
        continue;
      }
    } else if (reason.empty() && options.skip_done && !options.as_child && path_exists(output)) {
      // --to: the one place the output goes.
      const std::optional<std::string> wanted = source_record(path, targets);
      if (wanted && holds_conversion(output, *wanted, probe.duration_seconds)) {
        report_skipped(style, path, output);
        ++skipped;
        continue;
      }
    }
    if (reason.empty() && output.empty()) {
      output = choose_output_path(options.output_folder, path, taken_outputs);
      if (output.empty())
        reason = "its file name has no extension";
      else if (!restricted.empty())
        note_mended_name(style, path, options.output_folder, output, restricted);
    } else if (reason.empty() && !restricted.empty() &&
               windows_safe_name(file_name_of(output)) != file_name_of(output)) {
      reason = "'" + shown_name(output) + "' cannot be made: " + unheld_text(restricted);
    } else if (reason.empty() && !options.as_child && path_exists(output)) {
      // A child's name was planned by its parent: taken meanwhile, the next free one does.
      reason = "'" + shown_name(output) + "' exists already";
    }
    if (reason.empty() && !options.as_child) reason = memory_refusal(probe.picture, options, memory);
    if (!reason.empty()) {
      if (options.as_child)
        std::printf("%s\n", child_failure_line(reason).c_str());
      else
        report_refusal(style, path, reason);
      ++refused;
      continue;
    }
    if (options.all_tracks && !options.as_child && probe.picture_subtitles > 0) {
      report_note(style, path,
                  "picture subtitles (" + probe.picture_subtitle_codecs +
                      ") are left out: an MP4 holds subtitles only as text");
    }
    const std::string& undecodable = options.all_tracks ? probe.undecodable_all : probe.undecodable_main;
    if (!options.as_child && !undecodable.empty())
      report_note(style, path, undecodable + ": cannot be decoded, left out");
    batch.push_back({path, output, probe.duration_seconds});
    pictures.push_back(probe.picture);
  }
  if (interrupted()) return kExitInterrupted;
  if (options.probe_only) return refused > 0 ? kExitFailed : kExitConverted;
  // Told at the end only when they were looked for.
  const int skipped_told = options.skip_done ? skipped : -1;
  if (batch.empty() && skipped > 0) {
    // Every input converted before: the count said, nothing failed.
    ProgressDisplay display(batch, style);
    display.set_refused(refused);
    display.set_skipped(skipped_told);
    display.finish_batch(0);
    return refused > 0 ? kExitFailed : kExitConverted;
  }
  if (batch.empty()) {
    if (!options.as_child) print_error("nothing to convert");
    return kExitFailed;
  }

  const int jobs = options.jobs > 0 ? options.jobs : default_jobs();
  if (options.exact_output.empty() && jobs > 1 && batch.size() > 1) {
    const int converted = run_parallel_batch(batch, pictures, options, jobs, style, refused, skipped_told);
    if (interrupted()) return kExitInterrupted;
    return refused > 0 || converted < static_cast<int>(batch.size()) ? kExitFailed : kExitConverted;
  }

  load_batch(job, batch, targets);
  // The processors the conversion plans its threads for: those given (a
  // parent gives each child its share), else all of them.
  job.plan_cores = cores;
  // A Ctrl-C from before the record was filled stops here; a later one
  // reaches the worker through cancel_requested.
  if (interrupted()) return kExitInterrupted;
  if (!start_worker(job)) {
    // No thread to be had: memory has run out, as a rule. A child tells its
    // parent as the file's failure, so that the file's line says why.
    const std::string reason = "the conversion could not be started: " + failure_text(memory_cause(AVERROR(EAGAIN)));
    if (options.progress_lines) {
      for (int i = 0; i < job.file_count; ++i) {
        std::printf("%s\n%s\n", child_output_line(job.output_paths[i]).c_str(), child_failure_line(reason).c_str());
      }
      std::fflush(stdout);
      return kExitNotStarted;
    }
    print_error(reason);
    return kExitFailed;
  }
  const int converted =
      options.progress_lines ? report_progress_lines(job) : run_batch(batch, job, style, refused, skipped_told);
  if (interrupted()) return kExitInterrupted;
  return refused > 0 || converted < static_cast<int>(batch.size()) ? kExitFailed : kExitConverted;
}

}  // namespace corvane::cli

int main(int argc, char** argv) {
  reopen_closed_standard_descriptors();
  return corvane::cli::run_cli(argc, argv);
}
