#pragma once
// The picture room: decoded pictures to encoder frames. It owns the picture's
// filters (deinterlacing, tone mapping), its shape and colour tags, the
// scaler and letterbox, the BT.601/BT.709 matrix change and the rotation. It
// takes its times from the timing room and hands frames to the output room's
// encoders.
//
// Decoded pictures to encoder frames: their times, scaling and letterboxing.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/picture/picture_filter.h"
#include "engine/picture/scaler.h"
#include "engine/run/engine_globals.h"
#include "engine/run/job_record.h"
#include "engine/timing/frame_timing.h"
#include "engine/timing/timeline.h"

namespace corvane {

struct PictureState {
  // The picture size and format the current scaler (or its absence) is made for.
  int source_width = 0;
  int source_height = 0;
  int source_format = AV_PIX_FMT_NONE;
  int scaler_threads = 1;
  // The stream's size, pixel shape and colour tags, for pictures that do not
  // tell their own; and the colour the encoder is tagged with.
  int stream_width = 0;
  int stream_height = 0;
  AVRational stream_aspect{1, 1};
  PictureColour stream_colour;
  PictureColour target_colour;
  // Containers that give decoding times only (AVI): the first picture comes
  // out of a reordering decoder with a later packet's time. It belongs at the
  // stream's start, and every picture moves back by as much.
  int64_t stream_start = AV_NOPTS_VALUE;  // source ticks
  int64_t decoder_lag = 0;                // source ticks
  // Deinterlacing, tone mapping and turning upright, decided at the first picture.
  bool interlaced_stream = false;
  int32_t turn_degrees = 0;  // clockwise, in pixels
  bool filter_decided = false;
  PictureFilter filter;
  // Target-size frames reused for the letterboxed pictures; the bars of each
  // are painted once. A frame is taken again once the encoder has let it go.
  std::vector<av::FramePtr> targets;
  av::FramePtr hand_on;  // the reference handed to the encoding side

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

// Where timed pictures go: a frame with its pts and duration in encoder
// ticks, whose content the taker moves out. Negative: failed.
using PictureSink = std::function<int(AVFrame*)>;

// What the video encoding side keeps for an entry.
struct PictureEncoder {
  int64_t frame_counter = 0;  // pictures sent to the encoder
  PictureDurations durations;
};

// The state at the start of an entry, from the kept video stream and its encoder.
PictureState start_pictures(const JobRecord& job, const EngineGlobals& globals);

// Times a decoded picture, scales it when needed and hands it to sink: once
// with its source time, or as often as the constant rate shows it (the
// picture is then held until the next one arrives).
int time_picture(JobRecord& job, PictureState& state, AVFrame* decoded, const PictureSink& sink);

// At the end of the input: the held picture's last frames.
int finish_timing(JobRecord& job, PictureState& state, const PictureSink& sink);

// Encodes a timed picture and writes what the encoder gives.
int encode_picture(JobRecord& job, EngineGlobals& globals, PictureEncoder& encoder, const AVFrame* frame,
                   AVPacket* packet);

// At the end: what the encoder still holds.
int finish_pictures(JobRecord& job, EngineGlobals& globals, PictureEncoder& encoder, AVPacket* packet);

}  // namespace corvane
