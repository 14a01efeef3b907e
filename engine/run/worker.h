#pragma once
// The run room: one batch's life. The Job record and the engine globals,
// loading a batch, the worker thread and each entry's steps (set-up, the
// packet loop, the end), the stages on their own threads with their frame
// queues, the thread plan, thread names and the failure texts. It calls the
// other rooms in the order of a conversion.
#include <chrono>

#include "engine/run/job_record.h"

namespace corvane {

// Starts the worker thread on a filled record. Refuses (returns false) when a
// worker still runs or the record holds more than kMaxJobFiles entries.
bool start_worker(JobRecord& job);

// True while the worker thread started by start_worker has not ended.
bool worker_running();

// Waits for the worker thread to end (returns at once when none runs).
void wait_worker();

// Waits up to timeout for the worker thread to end; true once it has ended
// (or none runs). Returns as soon as the worker ends.
bool wait_worker_for(std::chrono::milliseconds timeout);

// The thread body: converts every entry in turn. 0 when the batch ended or was
// cancelled, -1 when it was refused.
int convert_worker(JobRecord& job);

}  // namespace corvane
