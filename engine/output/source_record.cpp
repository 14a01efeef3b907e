/*
 * Describes a conversion as one line of text: the input's size, time and hash, then the targets.
 * note_source_record computes it from the input and parks it in the output's metadata;
 * add_source_record later takes it from there and writes it into the finished file. The metadata
 * entry is the only link between the two, so the first must run before the second and on the same
 * output context.
 */
#include "engine/output/source_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/mem.h>
#include <libavutil/murmur3.h>
}

#include "engine/output/freeform_tag.h"
#include "engine/output/mp4_boxes.h"

namespace corvane {
namespace {

// The record's layout; a change of what it holds gives it a new number.
constexpr const char* kRecordVersion = "1";
constexpr size_t kHashedPart = size_t{1} << 20;  // the first and the last MiB

// The hash state comes from FFmpeg's allocator and must go back through av_free.
struct Murmur3Deleter {
  void operator()(AVMurMur3* hash) const { av_free(hash); }
};

// MurmurHash3 (x64, 128 bits, FFmpeg's) of the first and the last MiB (the
// whole of a smaller file), as hexadecimal. Stable: a fixed algorithm and
// seed, the same on every machine; quick: far quicker than the disk.
std::optional<std::string> head_and_tail_hash(int fd, uint64_t size) {
  std::unique_ptr<AVMurMur3, Murmur3Deleter> hash(av_murmur3_alloc());
  if (!hash) return std::nullopt;
  av_murmur3_init(hash.get());
  // Sized to the smaller of the file and 1 MiB, so a small file is read whole in this one step.
  std::vector<uint8_t> part(static_cast<size_t>(std::min<uint64_t>(size, kHashedPart)));
  if (!read_exactly(fd, 0, part.data(), part.size())) return std::nullopt;
  av_murmur3_update(hash.get(), part.data(), part.size());
  if (size > kHashedPart) {
    // The tail never starts before the first MiB ends, so no byte is hashed twice: a file of 1.5
    // MiB gives a tail of 0.5 MiB from offset 1 MiB, one of 5 MiB a full MiB from offset 4 MiB.
    const uint64_t tail_at = std::max<uint64_t>(kHashedPart, size - kHashedPart);
    part.resize(static_cast<size_t>(size - tail_at));
    if (!read_exactly(fd, tail_at, part.data(), part.size())) return std::nullopt;
    av_murmur3_update(hash.get(), part.data(), part.size());
  }
  uint8_t digest[16];
  av_murmur3_final(hash.get(), digest);
  std::string text;
  for (const uint8_t byte : digest) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", byte);
    text += pair;
  }
  return text;
}

// The shortest text that reads back as the same double, whatever the locale: 25.0 gives "25",
// 29.97 gives "29.97". No terminator is written, so the returned end pointer bounds the string.
std::string number(double value) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

std::string codec_name(int32_t id) { return avcodec_get_name(static_cast<AVCodecID>(id)); }

// What of the targets changes the file (not where it goes or how it is dated).
std::string targets_text(const BatchTargets& targets) {
  // A target of 0 is written as "source". The audio numbers below do not go through this and show
  // a 0 as it is.
  const auto or_source = [](auto value, const std::string& text) { return value == 0 ? std::string("source") : text; };
  const std::string size = targets.keep_source_size
                               ? std::string("source")
                               : std::to_string(targets.video_width) + "x" + std::to_string(targets.video_height);
  // Field names, order and number format are all part of the record: changing any of them makes
  // the text differ from records already stored in files, even for equal targets.
  return "video=" + codec_name(targets.video_codec_id) + ";picture=" + size +
         ";vbitrate=" + or_source(targets.video_bit_rate, std::to_string(targets.video_bit_rate)) +
         ";fps=" + or_source(targets.frame_rate, number(targets.frame_rate)) +
         ";audio=" + codec_name(targets.audio_codec_id) + ";abitrate=" + std::to_string(targets.audio_bit_rate) +
         ";rate=" + std::to_string(targets.audio_sample_rate) + ";channels=" + std::to_string(targets.audio_channels) +
         ";tracks=" + (targets.all_tracks ? "all" : "main");
}

}  // namespace

// Size and time come from the opened descriptor, not from the path again, so they describe the
// same file that is hashed.
std::optional<std::string> source_record(const std::string& input_path, const BatchTargets& targets) {
  // Not held up by a special file that took its place: only a regular one is read.
  const int fd = ::open(input_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  std::optional<std::string> hash;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
    hash = head_and_tail_hash(fd, static_cast<uint64_t>(info.st_size));
  ::close(fd);
  // Also covers a failed fstat and a file that is not regular, so info is used below only once it
  // has been filled.
  if (!hash) return std::nullopt;
  // Widened to 64 bits before multiplying: 1700000000 s and 500000000 ns give 1700000000500000000.
  const int64_t mtime_ns = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  return std::string("v=") + kRecordVersion + ";size=" + std::to_string(info.st_size) +
         ";mtime_ns=" + std::to_string(mtime_ns) + ";murmur3=" + *hash + ";" + targets_text(targets);
}

// A new target that shapes the file has to be copied here and written in targets_text; otherwise
// two jobs that differ only in it get the same record.
BatchTargets job_targets(const JobRecord& job) {
  BatchTargets targets;
  targets.video_codec_id = job.video_codec_id;
  targets.audio_codec_id = job.audio_codec_id;
  targets.video_width = job.video_width;
  targets.video_height = job.video_height;
  targets.keep_source_size = job.keep_source_size;
  targets.video_bit_rate = job.video_bit_rate;
  targets.frame_rate = job.frame_rate;
  targets.audio_sample_rate = job.audio_sample_rate;
  targets.audio_bit_rate = job.audio_bit_rate;
  targets.audio_channels = job.audio_channels;
  targets.all_tracks = job.all_tracks;
  targets.keep_file_date = job.keep_file_date;
  return targets;
}

// Reads the input at the moment of the call, so the record shows the source as it was then. The
// dictionary keeps its own copy of the text. Without a record the tag is not set here.
void note_source_record(const JobRecord& job, int entry, AVFormatContext* output) {
  if (const std::optional<std::string> record = source_record(job.input_paths[entry], job_targets(job)))
    av_dict_set(&output->metadata, kSourceRecordTag, record->c_str(), 0);
}

int add_source_record(const std::string& path, const AVFormatContext* output, bool stopped) {
  if (stopped || std::strcmp(output->oformat->name, "mp4") != 0) return 0;
  // No noted record is not an error: the file stays as it is and 0 is returned.
  const AVDictionaryEntry* record = av_dict_get(output->metadata, kSourceRecordTag, nullptr, 0);
  return record ? add_freeform_tag(path, kSourceRecordTag, record->value) : 0;
}

}  // namespace corvane
