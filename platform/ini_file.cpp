#include "platform/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <mutex>
#include <optional>
#include <set>

#include "platform/file_system.h"
#include "platform/ini_document.h"
#include "platform/integer_text.h"

namespace corvane::platform {
namespace {

enum class ReadOutcome { Read, Missing, Failed };

// Once per file and process: why a file there is not read.
void tell_not_read(const std::string& path, const char* why) {
  static std::mutex mutex;
  static std::set<std::string> told;
  std::lock_guard<std::mutex> lock(mutex);
  if (!told.insert(path).second) return;
  std::fprintf(stderr, "%s: %s: not read: %s\n", program_invocation_short_name, path.c_str(), why);
}

// The whole file; Missing when there is no such file. Only a regular file of
// at most kIniMaxFileBytes is read: a FIFO would never end, and a huge file
// would hold the program up for nothing.
ReadOutcome read_file(const std::string& path, std::string& bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? ReadOutcome::Missing : ReadOutcome::Failed;
  struct stat info {};
  ReadOutcome outcome = ReadOutcome::Failed;
  if (::fstat(fd, &info) != 0) {
  } else if (S_ISDIR(info.st_mode)) {
  } else if (!S_ISREG(info.st_mode)) {
    tell_not_read(path, "not a regular file");
  } else if (info.st_size > static_cast<off_t>(kIniMaxFileBytes)) {
    tell_not_read(path, "larger than 1 MiB");
  } else {
    std::string content(kIniMaxFileBytes + 1, '\0');
    std::size_t got = 0;
    for (ssize_t n; got < content.size(); got += static_cast<std::size_t>(n)) {
      n = ::read(fd, content.data() + got, content.size() - got);
      if (n < 0 && errno == EINTR) n = 0;
      else if (n <= 0) break;
    }
    if (got > kIniMaxFileBytes) {
      tell_not_read(path, "larger than 1 MiB");  // it grew while being read
    } else {
      content.resize(got);
      bytes = std::move(content);
      outcome = ReadOutcome::Read;
    }
  }
  ::close(fd);
  return outcome;
}

std::optional<std::string> read_value(const std::string& path, const std::string& section,
                                      const std::string& key) {
  std::string bytes;
  if (read_file(path, bytes) != ReadOutcome::Read) return std::nullopt;
  return IniDocument::parse(bytes).value(section, key);
}

// The file a write changes: the target of a link, so the link stays a link.
std::string write_target(const std::string& path) {
  char resolved[PATH_MAX];
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode) && ::realpath(path.c_str(), resolved)) {
    return resolved;
  }
  return path;
}

}  // namespace

bool ini_file_usable(const std::string& path) {
  std::string bytes;
  return read_file(path, bytes) == ReadOutcome::Read;
}

std::string ini_read_string(const std::string& path, const std::string& section, const std::string& key,
                            const std::string& fallback, std::size_t max_chars) {
  const std::optional<std::string> value = read_value(path, section, key);
  return cut_to_utf16_units(value.value_or(fallback), max_chars);
}

int ini_read_int(const std::string& path, const std::string& section, const std::string& key, int fallback) {
  const std::optional<std::string> value = read_value(path, section, key);
  if (!value || value->empty()) return fallback;
  return parse_integer<int>(*value, kLeadingInteger).value_or(0);
}

bool ini_write_string(const std::string& path, const std::string& section, const std::string& key,
                      const std::string& value) {
  const std::string target = write_target(path);
  std::string bytes;
  std::optional<mode_t> mode;
  switch (read_file(target, bytes)) {
    case ReadOutcome::Failed: return false;  // never replace a file we could not read
    case ReadOutcome::Missing: break;
    case ReadOutcome::Read: {
      struct stat info {};
      if (::stat(target.c_str(), &info) == 0) mode = info.st_mode & 07777;
      break;
    }
  }
  IniDocument doc = IniDocument::parse(bytes);
  if (!doc.set(section, key, value)) return false;
  return write_file_atomically(target, doc.serialize(), mode);
}

}  // namespace corvane::platform
