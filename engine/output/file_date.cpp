/*
 * Copies both stamps with the nanoseconds stat gives; symbolic links are followed on both sides,
 * and the target must already exist.
 */
#include "engine/output/file_date.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace corvane {

int copy_file_date(const std::string& source, const std::string& target) {
  struct stat info {};
  if (::stat(source.c_str(), &info) != 0) return -errno;
  const struct timespec times[2] = {info.st_atim, info.st_mtim};
  if (::utimensat(AT_FDCWD, target.c_str(), times, 0) != 0) return -errno;
  return 0;
}

}  // namespace corvane
