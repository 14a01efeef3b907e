#pragma once
// The audio resampler and the picture scaler of the current file.
#include "engine/engine_globals.h"
#include "engine/job_record.h"

namespace corvane {

// A resampler for a sound slot whose decoder and encoder differ in sample
// rate, channel count or sample format; null when they do not, or when it
// will not initialise.
av::SwrPtr sound_resampler(const StreamSlot& slot);

// A resampler from sound of this layout, rate and format to the encoder's;
// null when it will not initialise.
av::SwrPtr make_resampler(const AVChannelLayout& layout, int sample_rate, AVSampleFormat format,
                          const AVCodecContext* enc);

// Computes the letterbox and creates job.scaler when the kept video stream
// needs resizing or a pixel format change. Fails for a source without area.
int prepare_scaler(JobRecord& job, EngineGlobals& globals);

// Letterbox for a source of width x height in the job's target size, and a
// scaler from that source to the scaled size in YUV 4:2:0, working in
// threads slices (for sws_scale_frame).
int make_scaler(JobRecord& job, int width, int height, AVPixelFormat format, int threads);

}  // namespace corvane
