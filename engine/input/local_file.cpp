#include "engine/input/local_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/input/track_titles.h"

namespace corvane {
namespace {

constexpr const char* kLocalProtocols = "file";

// Demuxers whose files name other files or streams, which they open
// themselves: playlists, edit lists, index files and scripts.
constexpr const char* kNamingFormats[] = {"hls", "dash", "concat", "imf", "vobsub", "sdp", "avisynth", "vapoursynth"};

// Marks an input context that may open its own file and nothing else.
constexpr char kOwnFileOnly = 0;

// The name as FFmpeg's local-file protocol takes it, whatever it holds.
std::string local_url(const std::string& path) { return "file:" + path; }

bool names_other_files(const AVInputFormat* format) {
  for (const char* name : kNamingFormats) {
    if (std::strcmp(format->name, name) == 0) return true;
  }
  return false;
}

int open_local_reading(AVIOContext** pb, const char* url, int flags, const AVIOInterruptCB* interrupt,
                       AVDictionary** options) {
  AVDictionary* own = nullptr;
  AVDictionary** used = options ? options : &own;
  av_dict_set(used, "protocol_whitelist", kLocalProtocols, 0);
  const int ret = avio_open2(pb, url, flags, interrupt, used);
  av_dict_free(&own);
  return ret;
}

// Every file a demuxer opens goes through here: its own input, again as often
// as it likes, and nothing else (no segment, reference, sibling or pattern).
int open_own_file_only(AVFormatContext* input, AVIOContext** pb, const char* url, int flags, AVDictionary** options) {
  if (input->opaque != &kOwnFileOnly || !input->url || std::strcmp(url, input->url) != 0 || (flags & AVIO_FLAG_WRITE)) {
    return kErrorPlaylist;
  }
  return open_local_reading(pb, url, flags, &input->interrupt_callback, options);
}

// The demuxer that FFmpeg would choose for url, by the same two steps
// (the name for formats that open their files themselves, else the content).
int probe_format(const std::string& url, const AVInputFormat*& format) {
  AVProbeData by_name{url.c_str(), nullptr, 0, nullptr};
  int score = AVPROBE_SCORE_RETRY;
  format = av_probe_input_format2(&by_name, 0, &score);
  if (format) return 0;
  AVIOContext* pb = nullptr;
  int ret = open_local_reading(&pb, url.c_str(), AVIO_FLAG_READ, nullptr, nullptr);
  if (ret < 0) return ret;
  ret = av_probe_input_buffer2(pb, &format, url.c_str(), nullptr, 0, 0);
  avio_closep(&pb);
  return ret < 0 ? ret : 0;
}

}  // namespace

Refusal check_local_file(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return {errno == ENOENT ? Reason::Missing : Reason::NoAccess, AVERROR(errno)};
  if (S_ISDIR(info.st_mode)) return {Reason::Folder, 0};
  if (S_ISFIFO(info.st_mode)) return {Reason::Fifo, 0};
  if (S_ISCHR(info.st_mode)) return {Reason::CharacterDevice, 0};
  if (S_ISBLK(info.st_mode)) return {Reason::BlockDevice, 0};
  if (S_ISSOCK(info.st_mode)) return {Reason::Socket, 0};
  if (!S_ISREG(info.st_mode)) return {Reason::SpecialFile, 0};
  // A regular file: opening it cannot block.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return {Reason::NoAccess, AVERROR(errno)};
  ::close(fd);
  return {};
}

int open_local_input(const std::string& path, av::InputContextPtr& input) {
  input.reset();
  // Nothing but a regular file: a FIFO or a device would never end. A file
  // that cannot be looked at is left to FFmpeg, whose error then says why.
  const Reason found = check_local_file(path).reason;
  if (found != Reason::None && found != Reason::Missing && found != Reason::NoAccess) return kErrorNotRegularFile;
  const std::string url = local_url(path);
  // The demuxer is chosen first and kept: one that reads other files is
  // refused before it reads anything.
  const AVInputFormat* format = nullptr;
  int ret = probe_format(url, format);
  if (ret < 0) return ret;
  if (names_other_files(format)) return kErrorPlaylist;
  AVFormatContext* opened = avformat_alloc_context();
  if (!opened) return AVERROR(ENOMEM);
  opened->opaque = const_cast<char*>(&kOwnFileOnly);
  opened->io_open = open_own_file_only;
  AVDictionary* raw_options = nullptr;
  av_dict_set(&raw_options, "protocol_whitelist", kLocalProtocols, 0);
  // A picture's name is its own, never a pattern of others ("shot%d.png");
  // a QuickTime file's references to other files are not followed.
  av_dict_set(&raw_options, "pattern_type", "none", 0);
  av_dict_set(&raw_options, "enable_drefs", "0", 0);
  ret = avformat_open_input(&opened, url.c_str(), format, &raw_options);
  av::DictionaryPtr options(raw_options);
  if (ret < 0) return ret;
  input.reset(opened);
  read_track_titles(opened, path);
  return 0;
}

int open_local_output(const std::string& path, AVIOContext** pb) {
  AVDictionary* raw_options = nullptr;
  av_dict_set(&raw_options, "protocol_whitelist", kLocalProtocols, 0);
  const int ret = avio_open2(pb, local_url(path).c_str(), AVIO_FLAG_WRITE, nullptr, &raw_options);
  av::DictionaryPtr options(raw_options);
  return ret;
}

}  // namespace corvane
