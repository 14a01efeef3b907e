#pragma once
// Sending frames to an encoder and writing what it gives into the output.
#include "engine/engine_globals.h"
#include "engine/frame_timing.h"
#include "engine/job_record.h"

namespace corvane {

// Where an encoder's packets go.
struct EncoderTarget {
  AVCodecContext* encoder;
  int out_index;
  bool video;
  PictureDurations* durations = nullptr;  // video: how long each picture sent lasts
};

// Keeps video decoding time stamps in a sane range: one far outside follows
// the last accepted one by a tick.
void guard_video_dts(AVPacket* packet, int64_t& last_video_dts);

// Sends a frame (null: end of stream) and writes every packet the encoder has ready.
int encode_and_write(JobRecord& job, EngineGlobals& globals, const EncoderTarget& target, const AVFrame* frame,
                     AVPacket* packet);

}  // namespace corvane
