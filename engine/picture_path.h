#pragma once
// Decoded pictures to encoder frames: numbering, scaling and letterboxing.
#include <cstdint>
#include <vector>

#include "engine/engine_globals.h"
#include "engine/job_record.h"

namespace corvane {

struct PictureState {
  int64_t frame_counter = 0;
  // The picture size and format the current scaler (or its absence) is made for.
  int source_width = 0;
  int source_height = 0;
  int source_format = AV_PIX_FMT_NONE;
  int scaler_threads = 1;
  // Target-size frames reused for the letterboxed pictures; the bars of each
  // are painted once. A frame is taken again once the encoder has let it go.
  std::vector<av::FramePtr> targets;
};

// The state at the start of an entry, from the kept video stream.
PictureState start_pictures(const EngineGlobals& globals);

// Numbers the picture and gives the frame to encode: the decoded frame itself
// when it needs no scaling, else a letterboxed target frame from the pool
// (hand on a reference to it; it stays in the pool).
int convert_picture(JobRecord& job, PictureState& state, AVFrame* decoded, const AVFrame*& to_encode);

}  // namespace corvane
