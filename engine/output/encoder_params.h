#pragma once
// How a new encoder context is filled from the job's target parameters.
#include <string>

#include "engine/av_ptr.h"
#include "engine/run/job_record.h"
#include "engine/run/thread_plan.h"

namespace corvane {

// The encoder time base for a chosen frame rate from the fixed list; false for
// any other rate (exact comparison).
bool table_time_base(double frame_rate, AVRational& time_base);

// Fills a video encoder context. Can change job.video_width/video_height
// (source size, even sizes). With frame_rate 0 the time base is the
// stream's, so every source time stamp fits; a chosen rate gets the table's.
// source_rate: the picture's real bit rate (source_video_rate), taken when
// the job keeps the source's.
void set_video_encoder_params(AVCodecContext* enc, const AVCodecContext* dec, const AVStream* stream,
                              const AVCodec* codec, JobRecord& job, int64_t source_rate);

// Fills an audio encoder context.
void set_audio_encoder_params(AVCodecContext* enc, const AVCodec* codec, const JobRecord& job);

// libx264's options ("x264-params") for the plan's lookahead and threads;
// empty where the preset's own choices hold.
std::string x264_thread_params(const ThreadPlan& plan);

// First entries of an encoder's format lists; NONE when it has no list.
AVPixelFormat first_pixel_format(const AVCodec* codec);
AVSampleFormat first_sample_format(const AVCodec* codec);

}  // namespace corvane
