#pragma once
// The sound room: decoded sound to whole AAC frames. It owns the resampler,
// the even mix of channels without a usual layout, the peak guard of
// downmixes and the FIFO that re-blocks samples; it places sound with the
// timing room's sound timeline and hands frames to the output room.
//
// Decoded sound to whole encoder frames: resampling and re-blocking through
// the slot's FIFO.
#include "engine/output/packet_writer.h"
#include "engine/run/engine_globals.h"
#include "engine/run/job_record.h"
#include "engine/sound/peak_guard.h"

namespace corvane {

// One sound track's way to its output track.
struct SoundState {
  int stream_index = -1;      // the input stream
  av::SwrPtr resampler;       // when the decoded sound differs from the encoder's
  av::SamplePlanesPtr buffer;  // the resampler's output
  int buffer_capacity = 0;     // samples per plane in buffer
  av::FramePtr mixed;       // sound mixed into stereo before resampling
  bool started = false;     // the first sound has been placed
  bool mixing_down = false;  // the sound has more channels than the encoder
  PeakGuard guard;          // on what the resampler gives when mixing down
};

// The state at the start of an entry for the sound stream `index`, with the
// resampler its decoder and encoder need.
SoundState start_sound(const EngineGlobals& globals, int index);

// Places a decoded frame on the timeline (silence before it when it comes
// late, its start left out where it overlaps), resamples it (when needed)
// into the FIFO and encodes every whole encoder frame it then holds. Sound of
// channels without a usual layout is mixed evenly into stereo first; sound
// that cannot be converted at all fails with kErrorNoSound.
int convert_sound(JobRecord& job, EngineGlobals& globals, SoundState& state, const AVFrame* decoded,
                  AVPacket* packet);

// At the end of the input: what the resampler still holds, then the FIFO's
// rest as a last, shorter frame, then what the encoder still holds.
int drain_sound(JobRecord& job, EngineGlobals& globals, SoundState& state, AVPacket* packet);

}  // namespace corvane
