#pragma once
// A batch of the media suites, put into the engine's shared record by the
// engine's own loader.
#include <vector>

#include "engine/run/batch.h"
#include "engine/run/job_record.h"

namespace corvane::test {

// H.264 and AAC stereo at 320x240, 400 kbit/s and 44.1 kHz, 64 kbit/s.
inline BatchTargets test_targets() {
  BatchTargets targets;
  targets.video_codec_id = AV_CODEC_ID_H264;
  targets.audio_codec_id = AV_CODEC_ID_AAC;
  targets.video_width = 320;
  targets.video_height = 240;
  targets.video_bit_rate = 400000;
  targets.audio_sample_rate = 44100;
  targets.audio_bit_rate = 64000;
  targets.audio_channels = 2;
  return targets;
}

// Loads the entries into the shared record. The statuses an earlier test
// left are cleared, so they cannot pass for this batch's.
inline void load_test_batch(const std::vector<BatchEntry>& entries, const BatchTargets& targets = test_targets()) {
  JobRecord& job = job_record();
  load_batch(job, entries, targets);
  for (size_t i = 0; i < entries.size(); ++i) job.file_status[i] = kFileUntouched;
}

// What became of an entry of the shared record.
inline int status_of(int entry) { return job_record().file_status[entry].load(); }

// The running batch's first file has reached percent.
inline bool first_file_at(int percent) {
  const JobRecord& job = job_record();
  return job.current_file == 0 && job.percent >= percent;
}

}  // namespace corvane::test
