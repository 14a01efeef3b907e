#pragma once
// The picture scaler of the current file: its letterbox, size and colour.
#include "engine/picture/picture_colour.h"
#include "engine/run/engine_globals.h"
#include "engine/run/job_record.h"

namespace corvane {

// What the scaler is made for: the decoded pictures' size, format, pixel
// shape and colour (as tagged_or_assumed gives it).
struct SourcePicture {
  int width = 0;
  int height = 0;
  AVPixelFormat format = AV_PIX_FMT_NONE;
  AVRational sample_aspect{1, 1};
  PictureColour colour;
};

// The kept video stream's pictures as its decoder and container describe
// them (the container's pixel shape before the codec's), turned upright where
// the job turns them in pixels.
SourcePicture stream_picture(const JobRecord& job, const AVStream* stream, const AVCodecContext* dec);

// The output's pixel shape: square at a chosen size (the scaler gives the
// picture its display shape); at the source size the source's, made a little
// wider or taller where an odd size was rounded up to an even one.
AVRational output_sample_aspect(const JobRecord& job, const SourcePicture& source, int width, int height);

// True when the pictures must go through the scaler: another size, another
// format, or (at a chosen size) pixels that are not square.
bool needs_scaling(const JobRecord& job, const SourcePicture& source, AVPixelFormat target_format);

// Computes the letterbox and creates job.scaler when the kept video stream
// needs it. Fails for a source without area.
int prepare_scaler(JobRecord& job, EngineGlobals& globals);

// Letterbox for the source in the job's target size (from its display shape
// at a chosen size, from its pixels at the source size), and a scaler from
// that source to the scaled size in YUV 4:2:0 in the target colour, working
// in threads slices (for sws_scale_frame).
int make_scaler(JobRecord& job, const SourcePicture& source, const PictureColour& target, int threads);

}  // namespace corvane
