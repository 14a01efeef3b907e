#include "engine/output/part_output.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/output/output_claim.h"
#include "engine/output/output_names.h"
#include "engine/output/part_file.h"
#include "engine/output/part_remux.h"
#include "engine/run/reason.h"

extern "C" {
#include <libavutil/crc.h>
#include <libavutil/opt.h>
}

namespace corvane {
namespace {

constexpr int kBufferSize = 1 << 16;
constexpr mode_t kFileMode = 0666;  // narrowed by the umask
constexpr int64_t kFragmentUs = int64_t{kFragmentSeconds} * AV_TIME_BASE;
constexpr int64_t kShortestFragmentUs = int64_t{kShortestFragmentSeconds} * AV_TIME_BASE;

struct Part {
  bool active = false;
  bool continued = false;
  int folder_fd = -1;
  int fd = -1;
  std::string path;
  std::string name;
  AVIOContext* pb = nullptr;
  // A continued part's muxer header is not written again.
  bool discard = false;
  uint32_t crc = 0xFFFFFFFFu;  // of the bytes since the last seal
  uint64_t bytes = 0;
  int write_error = 0;
  bool folder_synced = false;
  PartSeal state;                 // where every stream stands now
  PartSeal joined;                // the seal the part was continued from
  std::vector<AVRational> bases;  // the output streams' time bases, once the header is written
  std::vector<char> checked;      // per stream: its first packet past the join was looked at
  int video_out = -1;
  int64_t next_cut_us = kShortestFragmentUs;
  int64_t packets_since_cut = 0;
  // The picture's last key frame written, on the output's timeline; only
  // the picture's encoding stage reads and writes it.
  std::atomic<int64_t> last_key_us{0};
  bool picture_checked = false;  // on the picture's encoding stage only
  std::atomic<bool> join_failed{false};
};
Part g_part;
std::atomic<bool> g_keep_when_stopped{false};

int write_all(int fd, const unsigned char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return AVERROR(errno);
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return 0;
}

int write_part(void* opaque, uint8_t* data, int size) {
  Part& part = *static_cast<Part*>(opaque);
  if (part.discard || size <= 0) return size;
  const int ret = write_all(part.fd, data, static_cast<size_t>(size));
  if (ret < 0) {
    part.write_error = ret;
    return ret;
  }
  part.crc = av_crc(av_crc_get_table(AV_CRC_32_IEEE_LE), part.crc, data, static_cast<size_t>(size));
  part.bytes += static_cast<uint64_t>(size);
  return size;
}

int64_t lead_in(AVRational base) { return av_rescale_q(kPartLeadUs, AV_TIME_BASE_Q, base); }

// What has reached the muxer goes to the disk with its seal.
int seal_fragment(Part& part, int64_t next_video) {
  avio_flush(part.pb);
  if (part.write_error < 0) return part.write_error;
  PartSeal seal = part.state;
  seal.fragment = ++part.state.fragment;
  seal.bytes = part.bytes;
  seal.crc = part.crc ^ 0xFFFFFFFFu;
  seal.next_video = next_video;
  const std::vector<unsigned char> box = part_seal_box(seal);
  int ret = write_all(part.fd, box.data(), box.size());
  if (ret < 0) return ret;
  if (::fdatasync(part.fd) != 0) return AVERROR(errno);
  // Its name too, once: a new file's folder entry outlives a power loss only so.
  if (!part.folder_synced && ::fsync(part.folder_fd) == 0) part.folder_synced = true;
  part.crc = 0xFFFFFFFFu;
  part.bytes = 0;
  part.packets_since_cut = 0;
  return 0;
}

// The fragment so far, written whole: what the interleaver holds, then the muxer's fragment.
int cut_fragment(Part& part, AVFormatContext* output, int64_t next_video) {
  int ret = av_interleaved_write_frame(output, nullptr);
  if (ret < 0) return ret;
  ret = av_write_frame(output, nullptr);
  if (ret < 0) return ret;
  return seal_fragment(part, next_video);
}

void close_files(Part& part) {
  if (part.pb) {
    avio_flush(part.pb);
    av_freep(&part.pb->buffer);
    avio_context_free(&part.pb);
  }
  if (part.fd >= 0) ::close(part.fd);  // the lock goes with it
  if (part.folder_fd >= 0) ::close(part.folder_fd);
  part.fd = part.folder_fd = -1;
  part.active = false;
}

void reset_part(Part& part) {
  close_files(part);
  part.continued = part.discard = false;
  part.crc = 0xFFFFFFFFu;
  part.bytes = 0;
  part.write_error = 0;
  part.folder_synced = false;
  part.state = PartSeal{};
  part.joined = PartSeal{};
  part.bases.clear();
  part.checked.clear();
  part.video_out = -1;
  part.next_cut_us = kShortestFragmentUs;
  part.packets_since_cut = 0;
  part.last_key_us = 0;
  part.picture_checked = false;
  part.join_failed = false;
}

// The output's streams and the settings that shape them, as one text.
std::string settings_text(const JobRecord& job, const AVFormatContext* output) {
  char text[256];
  std::snprintf(text, sizeof text, "size=%dx%d keep=%d vbr=%d fps=%.4f sound=%d/%d/%d all=%d", job.video_width,
                job.video_height, job.keep_source_size ? 1 : 0, job.video_bit_rate, job.frame_rate,
                job.audio_sample_rate, job.audio_bit_rate, job.audio_channels, job.all_tracks ? 1 : 0);
  std::string settings = text;
  for (unsigned i = 0; i < output->nb_streams; ++i) {
    const AVCodecParameters* par = output->streams[i]->codecpar;
    const uint32_t extradata = par->extradata ? av_crc(av_crc_get_table(AV_CRC_32_IEEE_LE), 0, par->extradata,
                                                       static_cast<size_t>(par->extradata_size))
                                              : 0;
    std::snprintf(text, sizeof text, " stream=%d:%d:%d/%d:%dx%d:%d:%08x", par->codec_type, par->codec_id,
                  output->streams[i]->time_base.num, output->streams[i]->time_base.den, par->width, par->height,
                  par->sample_rate, extradata);
    settings += text;
  }
  return settings;
}

// The input as the file it is, however its name was given.
bool source_identity(const std::string& input, PartIdentity& identity) {
  struct stat info {};
  if (::stat(input.c_str(), &info) != 0) return false;
  char* whole = ::realpath(input.c_str(), nullptr);
  identity.input_path = whole ? whole : input;
  std::free(whole);
  identity.input_size = info.st_size;
  identity.input_mtime_ns = int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
  return true;
}

bool same_identity(const PartIdentity& a, const PartIdentity& b) {
  return a.input_path == b.input_path && a.input_size == b.input_size && a.input_mtime_ns == b.input_mtime_ns &&
         a.settings == b.settings;
}

bool has_subtitles(const AVFormatContext* output) {
  for (unsigned i = 0; i < output->nb_streams; ++i) {
    if (output->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE) return true;
  }
  return false;
}

// The part's file opened and locked: the existing one to continue, or a new
// one (an old one of this user's that nobody holds is replaced). 1 when it
// cannot be had: missing, held by a live process, someone else's, not a
// plain file; the output then takes an ordinary temporary.
int open_locked(Part& part, bool existing) {
  const int flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int fd = ::openat(part.folder_fd, part.name.c_str(), flags | (existing ? 0 : O_CREAT | O_EXCL), kFileMode);
  if (fd < 0 && !existing && errno == EEXIST) fd = ::openat(part.folder_fd, part.name.c_str(), flags);
  if (fd < 0) return errno == ENOENT || errno == ELOOP || errno == EACCES || errno == EEXIST ? 1 : AVERROR(errno);
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
      ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return 1;
  }
  part.fd = fd;
  return 0;
}

// Continues the part after its last whole fragment when it belongs; true then.
bool continue_part(Part& part, const PartIdentity& identity, unsigned streams) {
  const PartScan scan = scan_part(part.fd);
  if (!scan.has_head || !same_identity(scan.identity, identity) || scan.kept_end == 0 ||
      scan.last_seal.streams.size() != streams) {
    return false;
  }
  if (::ftruncate(part.fd, static_cast<off_t>(scan.kept_end)) != 0 ||
      ::lseek(part.fd, 0, SEEK_END) != static_cast<off_t>(scan.kept_end)) {
    return false;
  }
  part.joined = scan.last_seal;
  part.state = scan.last_seal;
  part.continued = true;
  part.discard = true;
  part.folder_synced = true;
  return true;
}

int start_afresh(Part& part, const PartIdentity& identity, unsigned streams) {
  if (::ftruncate(part.fd, 0) != 0 || ::lseek(part.fd, 0, SEEK_SET) != 0) return AVERROR(errno);
  const std::vector<unsigned char> head = part_head_box(identity);
  const int ret = write_all(part.fd, head.data(), head.size());
  if (ret < 0) return ret;
  part.state.streams.assign(streams, PartStreamEnd{});
  return 0;
}

int set_fragmented(AVFormatContext* output) {
  // Fragments cut by this writer only; stamps kept as given (they never go
  // below 0 in the part), so that the plain file made from it gets the same.
  int ret = av_opt_set(output->priv_data, "movflags",
                       "+frag_custom+empty_moov+default_base_moof+frag_discont+skip_trailer", 0);
  if (ret >= 0) ret = av_opt_set_int(output->priv_data, "use_editlist", 0, 0);
  output->avoid_negative_ts = AVFMT_AVOID_NEG_TS_DISABLED;
  return ret;
}

}  // namespace

int open_part_output(JobRecord& job, EngineGlobals& globals, int entry) {
  AVFormatContext* output = globals.output_context.get();
  Part& part = g_part;
  reset_part(part);
  PartIdentity identity;
  if (has_subtitles(output) || std::string(output->oformat->name) != "mp4" ||
      !source_identity(job.input_paths[entry], identity)) {
    return 1;
  }
  identity.settings = settings_text(job, output);
  part.path = job.part_paths[entry];
  part.name = file_name_of(part.path);
  const std::string folder = folder_of(part.path);
  part.folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder not made yet is left to the ordinary temporary's way.
  if (part.folder_fd < 0) return 1;
  int ret = job.continue_part[entry] ? open_locked(part, true) : 1;
  const bool continued = ret == 0 && continue_part(part, identity, output->nb_streams);
  if (!continued) {
    if (part.fd < 0) ret = open_locked(part, false);
    if (ret == 0) ret = start_afresh(part, identity, output->nb_streams);
  }
  if (ret != 0) {
    reset_part(part);
    return ret;
  }
  auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
  part.pb = buffer ? avio_alloc_context(buffer, kBufferSize, 1, &part, nullptr, write_part, nullptr) : nullptr;
  if (!part.pb) {
    av_free(buffer);
    reset_part(part);
    return AVERROR(ENOMEM);
  }
  part.pb->seekable = 0;
  ret = set_fragmented(output);
  if (ret < 0) {
    reset_part(part);
    return ret;
  }
  output->pb = part.pb;
  part.video_out = globals.video_out_index;
  part.checked.assign(output->nb_streams, 0);
  part.active = true;
  return 0;
}

bool part_output_active() { return g_part.active; }

bool part_continued() { return g_part.active && g_part.continued; }

int part_header_written(EngineGlobals& globals) {
  Part& part = g_part;
  if (!part.active) return 0;
  AVFormatContext* output = globals.output_context.get();
  avio_flush(part.pb);
  if (part.write_error < 0) return part.write_error;
  part.discard = false;
  for (unsigned i = 0; i < output->nb_streams; ++i) part.bases.push_back(output->streams[i]->time_base);
  if (part.continued && part.video_out >= 0) {
    const PartJoinPoint join = part_join_point(globals);
    if (join.video != INT64_MIN) {
      part.next_cut_us = join.video + kShortestFragmentUs;
      part.last_key_us = join.video;
    }
  }
  return 0;
}

PartJoinPoint part_join_point(EngineGlobals& globals) {
  PartJoinPoint join;
  const Part& part = g_part;
  if (!part.active || !part.continued || part.bases.empty()) return join;
  AVFormatContext* output = globals.output_context.get();
  for (unsigned i = 0; i < output->nb_streams && i < part.joined.streams.size(); ++i) {
    const AVRational base = part.bases[i];
    const PartStreamEnd& end = part.joined.streams[i];
    if (static_cast<int>(i) == part.video_out) {
      const int64_t next = part.joined.next_video != INT64_MIN ? part.joined.next_video : end.end;
      if (next != INT64_MIN) join.video = av_rescale_q(next - lead_in(base), base, AV_TIME_BASE_Q);
    } else if (output->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && end.end != INT64_MIN) {
      const AVRational samples{1, output->streams[i]->codecpar->sample_rate};
      join.sounds.push_back({static_cast<int>(i), av_rescale_q(end.end - lead_in(base), base, samples)});
    }
  }
  return join;
}

int part_take_packet(AVFormatContext* output, AVPacket* packet) {
  Part& part = g_part;
  if (!part.active) return 1;
  if (part.join_failed.load()) return kErrorPartJoin;
  const unsigned index = static_cast<unsigned>(packet->stream_index);
  if (index >= part.state.streams.size() || index >= part.bases.size()) return 1;
  const AVRational base = part.bases[index];
  const int64_t lead = lead_in(base);
  const int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts + lead : AV_NOPTS_VALUE;
  const bool video = static_cast<int>(index) == part.video_out;
  // Sound already in the part is dropped; the first sound after it must
  // follow it exactly.
  if (part.continued && !video && pts != AV_NOPTS_VALUE) {
    const PartStreamEnd& joined = part.joined.streams[index];
    if (joined.end != INT64_MIN && pts < joined.end) return 0;
    if (!part.checked[index]) {
      part.checked[index] = 1;
      if (joined.end != INT64_MIN && output->streams[index]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO &&
          pts != joined.end) {
        part.join_failed = true;
        return kErrorPartJoin;
      }
    }
  }
  if (video && (packet->flags & AV_PKT_FLAG_KEY) && pts != AV_NOPTS_VALUE) {
    const int64_t at = av_rescale_q(pts - lead, base, AV_TIME_BASE_Q);
    part.last_key_us = at;
    if (at >= part.next_cut_us && part.packets_since_cut > 0) {
      const int ret = cut_fragment(part, output, pts);
      if (ret < 0) return ret;
      part.next_cut_us = at + kShortestFragmentUs;
    }
  }
  if (packet->pts != AV_NOPTS_VALUE) packet->pts += lead;
  if (packet->dts != AV_NOPTS_VALUE) packet->dts += lead;
  PartStreamEnd& end = part.state.streams[index];
  if (pts != AV_NOPTS_VALUE) {
    end.end = std::max(end.end, pts + std::max<int64_t>(packet->duration, 0));
    end.last_pts = std::max(end.last_pts, pts);
  }
  ++end.packets;
  ++part.packets_since_cut;
  return 1;
}

int part_keep_picture(AVFrame* picture, AVRational encoder_base) {
  Part& part = g_part;
  if (!part.active || part.video_out < 0 || part.bases.empty()) return 1;
  const int64_t pts = picture->pts;
  // The encoder's own key frames come often enough as a rule; where they do
  // not, a fragment must still end within about its length.
  if (pts != AV_NOPTS_VALUE && av_rescale_q(pts, encoder_base, AV_TIME_BASE_Q) >= part.last_key_us + kFragmentUs) {
    picture->pict_type = AV_PICTURE_TYPE_I;
    part.last_key_us = av_rescale_q(pts, encoder_base, AV_TIME_BASE_Q);
  }
  if (!part.continued) return 1;
  if (part.join_failed.load()) return kErrorPartJoin;
  const AVRational base = part.bases[static_cast<size_t>(part.video_out)];
  const PartStreamEnd& joined = part.joined.streams[static_cast<size_t>(part.video_out)];
  const bool exact = part.joined.next_video != INT64_MIN;
  if (!exact && joined.last_pts == INT64_MIN) return 1;
  const int64_t first = exact ? av_rescale_q(part.joined.next_video - lead_in(base), base, encoder_base)
                              : av_rescale_q(joined.last_pts - lead_in(base), base, encoder_base) + 1;
  if (pts < first) return 0;
  if (!part.picture_checked) {
    part.picture_checked = true;
    if (exact && pts != first) {
      part.join_failed = true;
      return kErrorPartJoin;
    }
  }
  return 1;
}

int64_t part_kept_pictures() {
  const Part& part = g_part;
  if (!part.active || !part.continued || part.video_out < 0) return 0;
  return part.joined.streams[static_cast<size_t>(part.video_out)].packets;
}

int finish_part_output(JobRecord& job, EngineGlobals& globals, int entry, std::string& temp_path) {
  Part& part = g_part;
  AVFormatContext* output = globals.output_context.get();
  if (part.join_failed.load()) return kErrorPartJoin;
  int ret = av_write_trailer(output);  // the last fragment
  if (ret >= 0) ret = seal_fragment(part, INT64_MIN);
  output->pb = nullptr;
  if (ret < 0) return ret;
  if (job.cancel_requested.load() && g_keep_when_stopped.load()) {
    // An interruption: the part waits for a later run.
    close_files(part);
    return kErrorStoppedEmpty;
  }
  ret = create_temp_output(job.output_paths[entry], temp_path);
  if (ret < 0) return ret;
  std::vector<int64_t> last_durations;
  for (const PartStreamEnd& end : part.state.streams) {
    last_durations.push_back(end.end != INT64_MIN && end.last_pts != INT64_MIN ? end.end - end.last_pts : 0);
  }
  return copy_part_into_plain("/proc/self/fd/" + std::to_string(part.fd), output, last_durations,
                              reachable_temp_path(temp_path));
}

void keep_parts_when_stopped(bool keep) { g_keep_when_stopped = keep; }

void remove_finished_part() {
  Part& part = g_part;
  if (part.fd < 0) return;
  ::unlinkat(part.folder_fd, part.name.c_str(), 0);
  reset_part(part);
}

void close_part_output(AVFormatContext* output) {
  Part& part = g_part;
  // Nothing open: left untouched, as the probe's threads, which pass here
  // side by side, need.
  if (part.fd < 0 && part.folder_fd < 0 && !part.pb && !part.active) return;
  if (output && output->pb == part.pb) output->pb = nullptr;
  // A part that did not end in its plain file nor was stopped has failed: it goes.
  if (part.fd >= 0 && part.active) ::unlinkat(part.folder_fd, part.name.c_str(), 0);
  reset_part(part);
}

}  // namespace corvane
