#pragma once
// The one process-wide record through which the windows, the command line
// and the media engine talk: a batch's description, its progress and outcome,
// and the media probe's results.
#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/av_ptr.h"
#include "engine/input/track_list.h"
#include "engine/picture/letterbox.h"
#include "engine/picture/matrix_change.h"
#include "engine/run/failure_text.h"

namespace corvane {

inline constexpr int kMaxJobFiles = 9999;

// Per-file outcome of a batch entry.
enum FileStatus : int8_t {
  kFileUntouched = 0,
  kFilePending = -1,
  kFileDone = 1,
  kFileFailed = 2,
};

struct JobRecord {
  // Worker state: owned by the worker thread while a job runs.
  av::FramePtr decoded_frame;
  int32_t video_codec_id = 0;  // AVCodecID
  int32_t audio_codec_id = 0;  // AVCodecID
  av::SwsPtr scaler;
  MatrixChange matrix_change;  // made on the scaler's output
  int32_t packet_stream = 0;
  // Written by the worker's encoding side, read by its reading side.
  std::atomic<double> audio_position{0};
  std::atomic<double> video_position{0};

  // Crosses threads: the user-interface side writes, the worker reads.
  std::atomic<bool> cancel_requested{false};

  bool keep_source_size = false;
  // The processors this conversion plans its threads for: its share when
  // others run side by side with it; 0: all of the machine's.
  int32_t plan_cores = 0;
  // Tests only: every stage of the conversion runs on the reading thread, for
  // an output to compare the threaded one with.
  bool stages_on_one_thread = false;
  std::string probe_path;
  std::array<std::string, kMaxJobFiles> input_paths;
  std::array<std::string, kMaxJobFiles> output_paths;
  // Set by the program: where an entry's temporary output goes when it must
  // outlive a kill so that a later run can continue it
  // (resumable_part_path); empty: a fresh temporary name.
  std::array<std::string, kMaxJobFiles> part_paths;
  // Set by the program: continue the entry's part from its last whole
  // fragment (its source was checked unchanged); false starts it afresh.
  std::array<bool, kMaxJobFiles> continue_part{};
  // Crosses threads: the worker writes, the poll reads.
  std::array<std::atomic<int8_t>, kMaxJobFiles> file_status{};
  // Written by the worker before an entry's status, read after it: why the
  // entry failed (empty otherwise), and how long it took in seconds.
  std::array<std::string, kMaxJobFiles> failure_reasons;
  // The same as a failed step and its error code, for texts in other languages.
  std::array<EntryFailure, kMaxJobFiles> failures{};
  // Written with the reason: what of the input the entry's output left out
  // or cut, one line each.
  std::array<std::vector<std::string>, kMaxJobFiles> entry_notes;
  // How far into its input each entry got, in seconds, once it has ended.
  std::array<double, kMaxJobFiles> reached_seconds{};
  std::array<double, kMaxJobFiles> entry_seconds{};
  // Written with the reason: seconds of media the entry's output holds.
  std::array<double, kMaxJobFiles> media_seconds{};
  std::array<double, kMaxJobFiles> duration_seconds{};
  // Crosses threads: the worker writes, the poll reads. -1 while preparing.
  std::atomic<int32_t> percent{0};

  // Probe results.
  int64_t range_start_us = 0;
  int64_t duration_us = 0;
  int32_t video_profile = 0;
  TrackList probe_tracks;  // sound tracks, subtitles and chapters

  int32_t video_bit_rate = 0;  // probe: source; job: target (0 keeps the source's)
  int32_t video_height = 0;
  int32_t source_height = 0;
  int32_t video_width = 0;
  int32_t source_width = 0;

  // Letterbox geometry of the current file (worker).
  Letterbox letterbox;

  double frame_rate = 0;  // 0 keeps the source rate
  int32_t source_frame_rate_den = 0;
  int32_t source_frame_rate_num = 0;
  int32_t audio_bit_rate = 0;
  int32_t audio_sample_rate = 0;
  int32_t audio_channels = 0;
  // Every sound track and the text subtitles, not only the picture and the main sound.
  bool all_tracks = false;
  // The output gets the input's access and modification times.
  bool keep_file_date = true;

  // Crosses threads: the worker writes, the poll reads. -1 before the worker
  // starts; file_count once the batch has run to its end.
  std::atomic<int32_t> current_file{-1};
  int32_t total_files = 0;
  int32_t file_count = 0;

  JobRecord() = default;
  JobRecord(const JobRecord&) = delete;
  JobRecord& operator=(const JobRecord&) = delete;
};

// The single record; built on first use.
JobRecord& job_record();

// For a forked child that converts on its own, one file after another: a
// record as if new. No worker may be running, and no reference to the one
// replaced may be held.
void renew_job_record();

}  // namespace corvane
