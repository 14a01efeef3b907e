/*
 * Runs a batch of conversions on one background thread, entry after entry. start_worker turns down
 * a second batch while one runs, then lets convert_worker take the entries through input,
 * decoders, output, header and packet loop, using the state shared through engine_globals. A
 * failed entry is marked and the batch goes on with the next. The job is held by reference, so it
 * must outlive the run.
 */
#include "engine/worker.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/engine_globals.h"
#include "engine/entry_loop.h"
#include "engine/worker_setup.h"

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
      // Changing the flag under the mutex keeps wait_worker_for from missing the signal between
      // its check of the flag and its sleep.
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

void fail_entry(JobRecord& job, EngineGlobals& globals, int entry) {
  job.file_status[entry] = kFileFailed;
  release_entry(job, globals);
}

// Converts one entry. Any failure marks it failed and releases what it took.
void run_entry(JobRecord& job, EngineGlobals& globals, int entry) {
  if (open_entry_input(job, globals, entry) < 0 || open_entry_decoders(globals) < 0) {
    return fail_entry(job, globals, entry);
  }
  av_dump_format(globals.input_context.get(), 0, job.input_paths[entry].c_str(), 0);
  if (create_entry_output(job, globals, entry) < 0) return fail_entry(job, globals, entry);
  bool left_out = false;
  if (create_output_streams(job, globals, left_out) < 0) return fail_entry(job, globals, entry);
  // The entry already counts as failed here, but the streams that do have an encoder are still
  // converted and written.
  if (left_out) job.file_status[entry] = kFileFailed;
  if (open_output_file(job, globals, entry) < 0) return fail_entry(job, globals, entry);
  if (avformat_write_header(globals.output_context.get(), nullptr) < 0) {
    std::this_thread::sleep_for(kPauseAfterHeaderFailure);
    return fail_entry(job, globals, entry);
  }
  // Once the header is written, a failure no longer goes through fail_entry: the status is set and
  // finish_entry runs either way.
  int ret = prepare_entry_conversion(job, globals);
  if (ret >= 0) ret = run_packet_loop(job, globals, entry);
  if (ret < 0) job.file_status[entry] = kFileFailed;
  finish_entry(job, globals, entry);
}

}  // namespace

bool start_worker(JobRecord& job) {
  WorkerThread& worker = worker_thread();
  if (worker.running.load() || !valid_file_count(job)) return false;
  // A thread whose body has returned is still joinable, and assigning over a joinable std::thread
  // ends the program.
  if (worker.thread.joinable()) worker.thread.join();
  // Set before the thread exists, so that a caller asking right after the start already sees it
  // running.
  worker.running = true;
  worker.job = &job;
  worker.thread = std::thread([&job, &worker] {
    convert_worker(job);
    worker.mark_ended();
  });
  return true;
}

bool worker_running() { return worker_thread().running.load(); }

void wait_worker() {
  WorkerThread& worker = worker_thread();
  // The worker itself may get here, and a thread cannot join itself.
  if (worker.thread.joinable() && worker.thread.get_id() != std::this_thread::get_id()) worker.thread.join();
}

bool wait_worker_for(std::chrono::milliseconds timeout) {
  WorkerThread& worker = worker_thread();
  std::unique_lock<std::mutex> lock(worker.end_mutex);
  // Waits for the flag without joining; the thread is joined later by wait_worker, the next
  // start_worker or the destructor.
  return worker.ended.wait_for(lock, timeout, [&worker] { return !worker.running.load(); });
}

int convert_worker(JobRecord& job) {
  if (!valid_file_count(job)) return -1;
  EngineGlobals& globals = engine_globals();
  const int count = job.file_count;
  for (int entry = 0; entry < count; ++entry) job.file_status[entry] = kFilePending;
  for (int entry = 0; entry < count; ++entry) {
    job.current_file = entry;
    reset_entry(job, globals);
    // On cancel, current_file stays at the entry that was not begun, and it and those after it
    // remain pending. A batch that runs through ends with current_file equal to the count.
    if (job.cancel_requested) return 0;
    // The encoders are chosen once, at the first entry, for the whole batch.
    if (entry == 0) {
      globals.batch_video_codec_id = job.video_codec_id;
      globals.batch_audio_codec_id = job.audio_codec_id;
    }
    run_entry(job, globals, entry);
  }
  job.current_file = count;
  return 0;
}

}  // namespace corvane
