#pragma once
// How many threads each stage of a conversion gets on a machine.

namespace corvane {

struct ThreadPlan {
  int encoder_threads = 1;  // video encoder (libx264 frame threads)
  int sync_lookahead = 0;   // libx264 frames of threaded lookahead; 0 keeps its own choice
  int decoder_threads = 1;
  int scaler_threads = 1;   // libswscale slice threads
  int batch_jobs = 1;       // conversions side by side for a batch of files
};

// The plan for one conversion that may use this many processors. On small
// machines every stage may use them all; on larger ones the encoder gets about
// two thirds, the decoder two fifths, and pictures are scaled in slices.
ThreadPlan thread_plan(int cores);

// The processors one of jobs conversions running side by side may use.
int cores_per_job(int cores, int jobs);

// The plan for this machine's processors shared by parallel_jobs conversions.
ThreadPlan machine_thread_plan(int parallel_jobs);

}  // namespace corvane
