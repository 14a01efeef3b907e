#include "engine/run/worker.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/output/extra_tracks.h"
#include "engine/output/output_description.h"
#include "engine/output/part_output.h"
#include "engine/output/source_record.h"
#include "engine/run/chunk_loop.h"
#include "engine/run/engine_globals.h"
#include "engine/run/entry_loop.h"
#include "engine/run/failure_text.h"
#include "engine/run/first_picture.h"
#include "engine/run/thread_name.h"
#include "engine/run/worker_setup.h"

namespace corvane {
namespace {

constexpr auto kPauseAfterHeaderFailure = std::chrono::milliseconds(500);

// The one worker thread. At process exit a still running batch is asked to
// stop and waited for, so its current file ends with a trailer.
struct WorkerThread {
  std::thread thread;
  std::atomic<bool> running{false};
  JobRecord* job = nullptr;
  // Signalled when the thread body has returned.
  std::mutex end_mutex;
  std::condition_variable ended;

  void mark_ended() {
    {
      std::lock_guard<std::mutex> lock(end_mutex);
      running = false;
    }
    ended.notify_all();
  }

  ~WorkerThread() {
    if (!thread.joinable()) return;
    if (job) job->cancel_requested = true;
    thread.join();
  }
};

WorkerThread& worker_thread() {
  static WorkerThread worker;
  return worker;
}

bool valid_file_count(const JobRecord& job) { return job.file_count >= 0 && job.file_count <= kMaxJobFiles; }

// Which step failed and why; the error, so that a failed step can return it.
int failed(EntryFailure& failure, FailureStep step, int error) {
  error = memory_cause(error);
  failure = {step, error};
  return error;
}

// Converts one entry up to its output's final name; 0, or the error with the
// failed step when it fails.
int convert_entry(JobRecord& job, EngineGlobals& globals, int entry, EntryFailure& failure) {
  int ret = open_entry_input(job, globals, entry);
  if (ret < 0) return failed(failure, FailureStep::OpenInput, ret);
  ret = open_entry_decoders(globals);
  if (ret < 0) return failed(failure, FailureStep::OpenDecoders, ret);
  take_first_picture_colour(job.input_paths[entry], globals);
  ret = open_extra_decoders(job, globals);
  if (ret < 0) return failed(failure, FailureStep::OpenInput, ret);
  av_dump_format(globals.input_context.get(), 0, job.input_paths[entry].c_str(), 0);
  ret = create_entry_output(job, globals, entry);
  if (ret < 0) return failed(failure, FailureStep::MakeOutput, ret);
  // A file cut into chunks: its encoders open as each chunk's will.
  const ChunkPlan chunks = plan_chunks(job, globals, entry);
  if (chunks.chunked()) globals.threads = chunks.threads.chunk;
  ret = create_output_streams(job, globals);
  if (ret >= 0) ret = create_extra_streams(job, globals);
  if (ret < 0) return failed(failure, FailureStep::SetUpEncoders, ret);
  ret = describe_output(globals, job.entry_notes[entry]);
  if (ret < 0) return failed(failure, FailureStep::MakeOutput, ret);
  // What the output is made from, for a later run to tell it converted.
  note_source_record(job, entry, globals.output_context.get());
  ret = open_output_file(job, globals, entry);
  if (ret < 0) return failed(failure, FailureStep::WriteOutput, ret);
  ret = avformat_write_header(globals.output_context.get(), nullptr);
  if (ret < 0) {
    std::this_thread::sleep_for(kPauseAfterHeaderFailure);
    return failed(failure, FailureStep::WriteOutput, ret);
  }
  ret = prepare_entry_conversion(job, globals);
  if (ret < 0) return failed(failure, FailureStep::PrepareConversion, ret);
  ret = chunks.chunked() ? run_chunked_loop(job, globals, entry, chunks) : run_packet_loop(job, globals, entry);
  if (ret < 0) return failed(failure, FailureStep::Convert, ret);
  ret = finish_output_file(job, globals, entry);
  if (ret < 0) return failed(failure, FailureStep::WriteOutput, ret);
  return 0;
}

// Converts one entry and records its outcome: every figure first, then the
// status, released so that a reader who acquires it sees them. A stopped entry
// keeps kFilePending; the worker's next current_file releases its figures. A
// failed entry leaves no output behind.
void run_entry(JobRecord& job, EngineGlobals& globals, int entry) {
  const auto started = std::chrono::steady_clock::now();
  EntryFailure failure;
  int error = convert_entry(job, globals, entry, failure);
  if (error == kErrorPartJoin) {
    // The continued part did not join as it ended: converted again from the start.
    reset_entry(job, globals);
    job.continue_part[entry] = false;
    failure = {};
    error = convert_entry(job, globals, entry, failure);
  }
  const bool converted = error == 0;
  // Stopped before anything was written: cancelled, and nothing left.
  if (error == kErrorStoppedEmpty) failure = {};
  release_entry(job, globals);
  job.failures[entry] = failure;
  const double reached = std::max(job.video_position.load(), job.audio_position.load());
  job.reached_seconds[entry] = reached;
  job.failure_reasons[entry] = failure_text(failure);
  job.entry_seconds[entry] = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  job.media_seconds[entry] = converted ? reached : 0;
  if (!converted && error != kErrorStoppedEmpty) {
    job.file_status[entry].store(kFileFailed, std::memory_order_release);
  } else if (!job.cancel_requested.load()) {
    job.file_status[entry].store(kFileDone, std::memory_order_release);
  }
}

}  // namespace

bool start_worker(JobRecord& job) {
  WorkerThread& worker = worker_thread();
  if (worker.running.load() || !valid_file_count(job)) return false;
  if (worker.thread.joinable()) worker.thread.join();
  worker.running = true;
  worker.job = &job;
  try {
    worker.thread = std::thread([&job, &worker] {
      name_this_thread(kReadingThread);
      convert_worker(job);
      worker.mark_ended();
    });
  } catch (const std::system_error&) {
    worker.running = false;  // no thread to be had: memory has run out
    return false;
  }
  return true;
}

bool worker_running() { return worker_thread().running.load(); }

void wait_worker() {
  WorkerThread& worker = worker_thread();
  if (worker.thread.joinable() && worker.thread.get_id() != std::this_thread::get_id()) worker.thread.join();
}

bool wait_worker_for(std::chrono::milliseconds timeout) {
  WorkerThread& worker = worker_thread();
  std::unique_lock<std::mutex> lock(worker.end_mutex);
  return worker.ended.wait_for(lock, timeout, [&worker] { return !worker.running.load(); });
}

int convert_worker(JobRecord& job) {
  if (!valid_file_count(job)) return -1;
  EngineGlobals& globals = engine_globals();
  const int count = job.file_count;
  for (int entry = 0; entry < count; ++entry) {
    job.failure_reasons[entry].clear();
    job.failures[entry] = {};
    job.entry_notes[entry].clear();
    job.reached_seconds[entry] = 0;
    job.entry_seconds[entry] = 0;
    job.media_seconds[entry] = 0;
    job.file_status[entry] = kFilePending;
  }
  for (int entry = 0; entry < count; ++entry) {
    // Released: the entries below have every figure written, a stopped one's too.
    job.current_file.store(entry, std::memory_order_release);
    reset_entry(job, globals);
    if (job.cancel_requested) return 0;
    // The encoders are chosen once, at the first entry, for the whole batch.
    if (entry == 0) {
      globals.batch_video_codec_id = job.video_codec_id;
      globals.batch_audio_codec_id = job.audio_codec_id;
    }
    run_entry(job, globals, entry);
  }
  job.current_file.store(count, std::memory_order_release);
  return 0;
}

}  // namespace corvane
