/*
 * Corrects an offset in full or not at all: with tolerance 100, 250 within the fill limit gives
 * silence 250, -250 gives trim 250, 80 nothing.
 */
#include "engine/timing/sound_timeline.h"

namespace corvane {

SoundPlacement place_sound(int64_t start, int64_t next, int64_t tolerance, int64_t fill_limit) {
  SoundPlacement placement;
  const int64_t ahead = start - next;
  if (ahead > tolerance && start <= fill_limit) placement.silence = ahead;
  if (ahead < -tolerance) placement.trim = -ahead;
  return placement;
}

}  // namespace corvane
