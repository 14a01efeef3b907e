#include "engine/run/chunk_plan.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/run/memory_budget.h"

namespace corvane {
namespace {

// Shorter chunks cost bits: 4-s chunks 4 % more for the same quality, 20-s
// ones about 1 %.
constexpr double kChunkSeconds = 20;
// A file shorter than this gains nothing from being cut.
constexpr double kShortestChunkedSeconds = 60;
constexpr double kLastChunkShare = 0.75;
// Stamps a tick apart in seconds are compared within this.
constexpr double kSlackSeconds = 0.001;

// Tests: chunks of this many seconds, on any machine and from any length.
double chunk_seconds_given() {
  const char* given = std::getenv("CORVANE_CHUNK_SECONDS");
  if (!given) return 0;
  const double seconds = std::atof(given);
  return seconds > 0 ? seconds : 0;
}

// The memory the chunks side by side may take, in MiB
// (CORVANE_CHUNK_MEMORY_MIB): more lets more chunks run at large sizes.
// Never more than half of what the system has left.
int64_t chunk_memory() {
  const char* given = std::getenv("CORVANE_CHUNK_MEMORY_MIB");
  const long long mib = given ? std::atoll(given) : 0;
  const int64_t wanted = mib > 0 ? mib * 1024 * 1024 : kChunkMemoryBytes;
  const int64_t room = memory_budget();
  return room >= 0 ? std::min(wanted, room / 2) : wanted;
}

// Only MP4 and QuickTime files: their index tells every key frame before
// reading, and their stamps never restart.
bool indexed_container(const AVFormatContext* input) {
  return input->iformat && std::strstr(input->iformat->name, "mp4") != nullptr;
}

// The video stream's key frames from its index; empty when the index is not
// in strictly increasing decoding order or reaches past the file's end (no
// cut is then safe).
std::vector<KeyFrame> key_frames(AVStream* stream, int64_t file_size, std::vector<int64_t>& stamps) {
  std::vector<KeyFrame> keys;
  const int count = avformat_index_get_entries_count(stream);
  const double base = av_q2d(stream->time_base);
  int64_t before = INT64_MIN;
  for (int i = 0; i < count; ++i) {
    const AVIndexEntry* entry = avformat_index_get_entry(stream, i);
    if (!entry || entry->timestamp <= before) return {};
    // A file shorter than its index tells (cut short or broken): converted whole, as far as it goes.
    if (file_size >= 0 && entry->pos + entry->size > file_size) return {};
    const int64_t gap_before = i > 0 ? entry->timestamp - before : 0;
    const AVIndexEntry* next = i + 1 < count ? avformat_index_get_entry(stream, i + 1) : nullptr;
    const int64_t gap_after = next ? next->timestamp - entry->timestamp : gap_before;
    if ((entry->flags & AVINDEX_KEYFRAME) && !(entry->flags & AVINDEX_DISCARD_FRAME)) {
      keys.push_back(KeyFrame{static_cast<double>(entry->timestamp) * base, i > 0 && gap_before == gap_after});
      stamps.push_back(entry->timestamp);
    }
    before = entry->timestamp;
  }
  return keys;
}

// The compressed chunks that wait while the one before them is written: the
// chunks of a round end together, so all but one of them are held whole.
int64_t held_bytes(int workers, double seconds, int64_t bit_rate) {
  if (workers < 2 || bit_rate <= 0) return 0;
  return static_cast<int64_t>((workers - 1) * seconds * static_cast<double>(bit_rate) / 8);
}

// A file given a share of the machine too small for chunks of several
// threads is a side-by-side batch's: there the files' own threads fill the
// machine already, and one-thread chunks of eight 60-s files on 15
// processors took 1.08 of the wall time (for 6 % fewer processor-seconds).
bool small_share_of_the_machine(int cores) { return cores > 0 && cores < kChunkedFrom && cores < machine_cores(); }

}  // namespace

double chunk_length(double end_seconds, int most) {
  if (most <= 0) return end_seconds;
  const double rounds = std::max(1.0, std::floor(end_seconds / (most * kChunkSeconds)));
  return std::max(kChunkSeconds, end_seconds / (most * rounds));
}

std::vector<size_t> chunk_cuts(const std::vector<KeyFrame>& keys, double end_seconds, double chunk_seconds) {
  std::vector<size_t> cuts;
  if (keys.empty() || !(chunk_seconds > 0)) return cuts;
  double start = keys.front().seconds;
  for (size_t i = 1; i < keys.size(); ++i) {
    if (!keys[i].steady || keys[i].seconds - start < chunk_seconds - kSlackSeconds) continue;
    if (end_seconds - keys[i].seconds < chunk_seconds * kLastChunkShare) break;
    cuts.push_back(i);
    start = keys[i].seconds;
  }
  return cuts;
}

ChunkThreads possible_chunks(double duration_seconds, int cores, int64_t source_pixels, int64_t target_pixels) {
  if (chunk_seconds_given() == 0 && !(duration_seconds >= kShortestChunkedSeconds)) return {};
  if (chunk_seconds_given() == 0 && small_share_of_the_machine(cores)) return {};
  ChunkThreads most = chunk_threads(cores, source_pixels, target_pixels, machine_cores(), chunk_memory());
  // Tests: cut on any machine, a chunk at a time beside the next.
  if (chunk_seconds_given() > 0 && most.workers < 2) most = ChunkThreads{2, chunk_thread_plan(1, 1)};
  return most;
}

ChunkPlan plan_chunks(const JobRecord& job, const EngineGlobals& globals, int entry) {
  ChunkPlan plan;
  const int video = globals.video_stream_index;
  const AVFormatContext* input = globals.input_context.get();
  // The one-thread run is the reference a chunked one is compared with.
  if (video < 0 || !input || !globals.output_context || job.stages_on_one_thread) return plan;
  // A resumable part is written and continued by the one packet loop.
  if (!job.part_paths[entry].empty()) return plan;
  const StreamSlot& slot = globals.stream_slots[video];
  if (!slot.decoder || globals.batch_video_codec_id != AV_CODEC_ID_H264) return plan;
  // Subtitles and chapters are placed by the picture's end: left whole.
  if (!indexed_container(input) || input->nb_chapters > 0 || !globals.subtitle_indexes.empty()) return plan;
  const double given = chunk_seconds_given();
  const double duration = job.duration_seconds[entry];
  if (given == 0 && !(duration >= kShortestChunkedSeconds)) return plan;
  if (given == 0 && small_share_of_the_machine(job.plan_cores)) return plan;
  AVStream* stream = input->streams[video];
  std::vector<int64_t> stamps;
  const std::vector<KeyFrame> keys = key_frames(stream, input->pb ? avio_size(input->pb) : -1, stamps);
  const double end = keys.empty() ? 0 : std::max(duration, keys.back().seconds);
  const int64_t source_pixels = static_cast<int64_t>(stream->codecpar->width) * stream->codecpar->height;
  const bool sized = !job.keep_source_size && job.video_width > 0 && job.video_height > 0;
  const int64_t target_pixels = sized ? static_cast<int64_t>(job.video_width) * job.video_height : source_pixels;
  const int64_t rate = job.video_bit_rate != 0          ? job.video_bit_rate
                       : stream->codecpar->bit_rate > 0 ? stream->codecpar->bit_rate
                                                        : input->bit_rate;
  const auto chunks_within = [&](int chunks, int64_t memory) {
    return chunk_threads(job.plan_cores, source_pixels, target_pixels, chunks, memory);
  };
  // As many chunks as can run side by side, in rounds of chunks of at least
  // 20 s: each round ends together, with no last few running alone. The
  // compressed chunks waiting to be written take from the memory too.
  const int64_t memory = chunk_memory();
  int most = chunks_within(machine_cores(), memory).workers;
  const int64_t room = memory - held_bytes(most, chunk_length(end, most), rate);
  most = chunks_within(machine_cores(), room).workers;
  const double seconds = given > 0 ? given : chunk_length(end, most);
  const std::vector<size_t> cuts = chunk_cuts(keys, end, seconds);
  if (cuts.empty()) return plan;
  const int chunks = static_cast<int>(cuts.size()) + 1;
  plan.threads = chunks_within(chunks, memory - held_bytes(std::min(most, chunks), seconds, rate));
  // Tests: cut on any machine, a chunk at a time beside the next.
  if (given > 0 && plan.threads.workers < 2) {
    plan.threads.workers = 2;
    plan.threads.chunk = chunk_thread_plan(1, 1);
  }
  if (plan.threads.workers < 2) return plan;
  plan.starts.push_back(stamps.front());
  for (const size_t cut : cuts) plan.starts.push_back(stamps[cut]);
  return plan;
}

}  // namespace corvane
