#include "engine/run/chunk_loop.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <thread>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include "engine/output/packet_writer.h"
#include "engine/run/chunk_encoder.h"
#include "engine/run/chunk_queue.h"
#include "engine/run/entry_loop.h"
#include "engine/run/thread_name.h"

namespace corvane {
namespace {

// How far the sound may go ahead of the pictures encoded.
constexpr double kSoundLeadSeconds = 1.0;
constexpr auto kPoll = std::chrono::milliseconds(5);
constexpr auto kCatchUpAfterStop = std::chrono::milliseconds(500);
constexpr char kChunkThread[] = "chunk";

// What an ended chunk's encoder and decoder freed goes back to the system at
// once: the next chunk's threads take other heaps, and the freed memory would
// otherwise stay counted.
void give_back_memory() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

// The file's video encoder wrote the header and encodes nothing: it is
// swapped for an unopened copy of what the chunks' encoders and the writing
// read of it, and its frames and tables go.
int keep_settings_only(av::CodecContextPtr& encoder) {
  av::CodecContextPtr copy(avcodec_alloc_context3(encoder->codec));
  if (!copy) return AVERROR(ENOMEM);
  copy->time_base = encoder->time_base;
  copy->framerate = encoder->framerate;
  copy->bit_rate = encoder->bit_rate;
  copy->rc_max_rate = encoder->rc_max_rate;
  copy->rc_buffer_size = encoder->rc_buffer_size;
  copy->flags = encoder->flags;
  encoder = std::move(copy);
  return 0;
}

// While the chunks run, the encoders' large buffers take no huge pages: each
// would hold 2 MiB where a few kilobytes of it are used (some 6 MiB a chunk).
class SmallPages {
 public:
  SmallPages() {
#ifdef __linux__
    set_ = prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0) == 0 && prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) == 0;
#endif
  }
  ~SmallPages() {
#ifdef __linux__
    if (set_) prctl(PR_SET_THP_DISABLE, 0, 0, 0, 0);
#endif
  }
  SmallPages(const SmallPages&) = delete;
  SmallPages& operator=(const SmallPages&) = delete;

 private:
  bool set_ = false;
};

void show_progress(JobRecord& job, int entry) {
  job.percent.store(progress_percent(job.video_position, job.audio_position, job.duration_seconds[entry]),
                    std::memory_order_relaxed);
}

}  // namespace

int run_chunked_loop(JobRecord& job, EngineGlobals& globals, int entry, const ChunkPlan& plan) {
  const int video = globals.video_stream_index;
  StreamSlot& slot = globals.stream_slots[video];
  const AVRational decoder_rate = slot.decoder->framerate;
  // The file's own loop leaves the picture to the chunks.
  slot.decoder.reset();
  globals.input_context->streams[video]->discard = AVDISCARD_ALL;
  const int kept = keep_settings_only(slot.encoder);
  if (kept < 0) return kept;
  give_back_memory();
  const EncoderTarget target{slot.encoder.get(), globals.video_out_index, true, nullptr};
  ChunkQueue queue(plan.starts.size(), static_cast<size_t>(plan.threads.workers) + 1,
                   [&](AVPacket* packet) { return write_encoded_packet(job, globals, target, packet); });
  std::atomic<int64_t> pictures{0};
  const ChunkSource source{job, globals, job.input_paths[entry], plan, decoder_rate, pictures};
  const SmallPages pages;
  std::atomic<size_t> next{0};
  std::atomic<int> running{0};
  std::vector<std::thread> workers;
  for (int i = 0; i < plan.threads.workers; ++i) {
    try {
      running.fetch_add(1);
      workers.emplace_back([&] {
        name_this_thread(kChunkThread);
        for (size_t chunk = next++; chunk < plan.starts.size(); chunk = next++) {
          if (!queue.wait_turn(chunk) || encode_chunk(source, chunk, queue) < 0) break;
          give_back_memory();
        }
        running.fetch_sub(1);
      });
    } catch (const std::system_error&) {
      running.fetch_sub(1);  // fewer chunks side by side: memory is short
      break;
    }
  }
  if (workers.empty()) return AVERROR(ENOMEM);
  // The sound keeps pace with the pictures encoded in all chunks together (so
  // the progress rises with both); the output's interleaving puts it in
  // place. After a stop it goes on to where the picture written ends, for
  // half a second at most.
  const AVRational rate = slot.encoder->framerate;
  const double picture_seconds = rate.num > 0 && rate.den > 0 ? av_q2d(av_inv_q(rate)) : 0;
  std::chrono::steady_clock::time_point stopped_at{};
  const auto gate = [&] {
    for (;;) {
      if (queue.result() < 0) return false;
      if (queue.stopped() || job.cancel_requested.load(std::memory_order_relaxed)) {
        const auto now = std::chrono::steady_clock::now();
        if (stopped_at == std::chrono::steady_clock::time_point{}) stopped_at = now;
        if (now - stopped_at > kCatchUpAfterStop) return false;
        if (running.load() == 0) {
          return globals.audio_stream_index >= 0 && job.audio_position.load() < job.video_position.load();
        }
      } else {
        const double encoded =
            std::max(static_cast<double>(pictures.load()) * picture_seconds, job.video_position.load());
        if (queue.done() || job.audio_position.load() <= encoded + kSoundLeadSeconds) return true;
      }
      show_progress(job, entry);
      std::this_thread::sleep_for(kPoll);
    }
  };
  int sound = run_packet_loop(job, globals, entry, gate);
  while (running.load() > 0) {
    show_progress(job, entry);
    std::this_thread::sleep_for(kPoll);
  }
  for (std::thread& worker : workers) worker.join();
  const int chunks = queue.result();
  if (chunks < 0) return chunks;
  if (sound == kErrorNothingEncoded || sound == kErrorStoppedEmpty || sound == kErrorNoPicture) sound = 0;
  if (sound < 0) return sound;
  if (pictures.load() > 0) return 0;
  return job.cancel_requested.load() ? kErrorStoppedEmpty : kErrorNoPicture;
}

}  // namespace corvane
