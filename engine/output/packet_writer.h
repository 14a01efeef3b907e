#pragma once
// The output room: everything written into the output file. The claim of a
// temporary beside the final name, unique names, the encoders' settings,
// packets written in the stream's time base, tags, chapters, extra tracks
// and subtitles, the phone tags and the file's date. It may call the timing
// room, the run room's record and globals, and for the encoders' settings
// the input's rates and stream rules and the picture's scaler.
//
// Sending frames to an encoder and writing what it gives into the output.
#include "engine/run/engine_globals.h"
#include "engine/run/job_record.h"
#include "engine/timing/frame_timing.h"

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

// Writes one packet an encoder gave into the output (its data is taken): a
// picture gets its duration (from target.durations, else its own) and a sane
// decoding stamp, both are moved into the stream's time base.
int write_encoded_packet(JobRecord& job, EngineGlobals& globals, const EncoderTarget& target, AVPacket* packet);

// Sends a frame (null: end of stream) and writes every packet the encoder has ready.
int encode_and_write(JobRecord& job, EngineGlobals& globals, const EncoderTarget& target, const AVFrame* frame,
                     AVPacket* packet);

}  // namespace corvane
