#include "engine/run/part_join.h"

#include <algorithm>

#include "engine/output/part_output.h"

namespace corvane {
namespace {

// Sound frames encoded before the join and dropped: the encoder's overlap
// with the frame before is then the part's sound, not silence.
constexpr int kSoundWarmFrames = 2;
constexpr int kAnyFrameSize = 1024;
// Read from this long before the earliest join, then back to the key frame before.
constexpr int64_t kSeekLeadUs = AV_TIME_BASE;

StreamSlot* slot_of_output(EngineGlobals& globals, int out_index) {
  for (StreamSlot& slot : globals.stream_slots) {
    if (slot.encoder && slot.out_index == out_index) return &slot;
  }
  return nullptr;
}

}  // namespace

int seek_to_part_join(JobRecord& job, EngineGlobals& globals) {
  if (!part_continued()) return 0;
  const PartJoinPoint join = part_join_point(globals);
  int64_t earliest = join.video != INT64_MIN ? join.video : INT64_MAX;
  for (const PartJoinPoint::Sound& sound : join.sounds) {
    StreamSlot* slot = slot_of_output(globals, sound.out_index);
    if (!slot) continue;
    const AVCodecContext* enc = slot->encoder.get();
    const int block = enc->frame_size > 0 ? enc->frame_size : kAnyFrameSize;
    slot->next_audio_pts = std::max<int64_t>(0, sound.sample - int64_t{kSoundWarmFrames} * block);
    earliest = std::min(earliest, av_rescale_q(slot->next_audio_pts, AVRational{1, enc->sample_rate}, AV_TIME_BASE_Q));
  }
  if (earliest == INT64_MAX) return 0;
  if (join.video != INT64_MIN) {
    job.video_position = static_cast<double>(join.video) / AV_TIME_BASE;
    job.audio_position = job.video_position.load();
  }
  const int64_t target = earliest + globals.timeline.start - kSeekLeadUs;
  if (target <= globals.timeline.start) return 0;  // read from the start anyway
  const int ret = avformat_seek_file(globals.input_context.get(), -1, INT64_MIN, target, target, 0);
  return ret < 0 ? ret : 0;
}

}  // namespace corvane
