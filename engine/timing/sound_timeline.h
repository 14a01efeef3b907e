#pragma once
// Where decoded sound goes on the output timeline, as the ffmpeg program's
// aresample filter does in its async mode: sound that comes later than the
// samples before it reach gets silence before it, sound that overlaps them
// loses its start. Counted in output samples.
#include <cstdint>

namespace corvane {

struct SoundPlacement {
  int64_t silence = 0;  // silent samples to put before the sound
  int64_t trim = 0;     // samples to leave out at the sound's start
};

// start: where the sound's first sample belongs; next: where it would go
// without correction. Differences up to `tolerance` are left alone; silence
// is not added for sound that starts past `fill_limit`.
SoundPlacement place_sound(int64_t start, int64_t next, int64_t tolerance, int64_t fill_limit);

}  // namespace corvane
