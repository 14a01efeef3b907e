#pragma once
// Decoded pictures to encoder frames: their times, scaling and letterboxing.
#include <cstdint>

#include "engine/engine_globals.h"
#include "engine/frame_timing.h"
#include "engine/job_record.h"
#include "engine/timeline.h"

namespace corvane {

struct PictureState {
  int64_t frame_counter = 0;  // pictures sent to the encoder
  // The picture size and format the current scaler (or its absence) is made for.
  int source_width = 0;
  int source_height = 0;
  int source_format = AV_PIX_FMT_NONE;
  // Target-size frame reused for every letterboxed picture; its bars are
  // painted once.
  av::FramePtr target;

  // Timing. With a chosen rate pictures are repeated or dropped to a constant
  // rate; otherwise each keeps its source time.
  bool constant_rate = false;
  AVRational source_base{1, 1};   // the video stream's time base
  AVRational encoder_base{1, 1};  // the video encoder's
  Timeline timeline;
  SourceTimes times;
  ConstantRate rate;
  av::FramePtr held;                // constant rate: the picture on screen now
  AVFrame* held_ready = nullptr;    // held, scaled for the encoder; null until needed
  int64_t held_end = 0;             // where held ends, in encoder ticks
  PictureDurations durations;
};

// The state at the start of an entry, from the kept video stream and its encoder.
PictureState start_pictures(const JobRecord& job, const EngineGlobals& globals);

// Times a decoded picture, scales it when needed and encodes it: once with
// its source time, or as often as the constant rate shows it (the picture
// is then held until the next one arrives).
int encode_picture(JobRecord& job, EngineGlobals& globals, PictureState& state, AVFrame* decoded,
                   AVPacket* packet);

// At the end of the input: the held picture's last frames, then what the
// encoder still holds.
int finish_pictures(JobRecord& job, EngineGlobals& globals, PictureState& state, AVPacket* packet);

}  // namespace corvane
