#include "engine/input/local_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace corvane {
namespace {

constexpr const char* kLocalProtocols = "file";

// The name as FFmpeg's local-file protocol takes it, whatever it holds.
std::string local_url(const std::string& path) { return "file:" + path; }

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
  AVDictionary* raw_options = nullptr;
  av_dict_set(&raw_options, "protocol_whitelist", kLocalProtocols, 0);
  AVFormatContext* opened = nullptr;
  const int ret = avformat_open_input(&opened, local_url(path).c_str(), nullptr, &raw_options);
  av::DictionaryPtr options(raw_options);
  if (ret < 0) return ret;
  input.reset(opened);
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
