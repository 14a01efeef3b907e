#include "engine/input/local_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "engine/run/failure_text.h"

namespace corvane {
namespace {

constexpr const char* kLocalProtocols = "file";

// The name as FFmpeg's local-file protocol takes it, whatever it holds.
std::string local_url(const std::string& path) { return "file:" + path; }

}  // namespace

std::string not_regular_file(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return {};
  if (S_ISDIR(info.st_mode)) return std::strerror(EISDIR);  // the system's own words
  const char* kind = "a special file";
  if (S_ISFIFO(info.st_mode)) kind = "a FIFO";
  else if (S_ISCHR(info.st_mode)) kind = "a character device";
  else if (S_ISBLK(info.st_mode)) kind = "a block device";
  else if (S_ISSOCK(info.st_mode)) kind = "a socket";
  return std::string("it is ") + kind + ", not a regular file";
}

int open_local_input(const std::string& path, av::InputContextPtr& input) {
  input.reset();
  if (!not_regular_file(path).empty()) return kErrorNotRegularFile;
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
