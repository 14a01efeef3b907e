/*
 * Works out where under an output folder an input's result goes, and creates the levels needed.
 * tree_subfolder only compares path text and never touches the disk; make_subfolders walks a
 * relative path of that kind with a descriptor held on the current level. nearest_existing_folder
 * goes the other way, shortening a path until something exists.
 */
#include "engine/output/output_folders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "engine/output/output_names.h"

namespace corvane {
namespace {

constexpr mode_t kFolderMode = 0777;  // narrowed by the umask

// The levels of a relative path, empty ones left out.
std::vector<std::string> levels_of(const std::string& sub) {
  std::vector<std::string> levels;
  size_t start = 0;
  while (start <= sub.size()) {
    size_t end = sub.find('/', start);
    if (end == std::string::npos) end = sub.size();
    if (end > start) levels.push_back(sub.substr(start, end - start));
    start = end + 1;
  }
  return levels;
}

}  // namespace

std::string tree_subfolder(const std::string& root, const std::string& input_path) {
  std::string base = root;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  // With the slash added, root "in" matches "in/clip.mp4" but not "input/clip.mp4".
  if (base != "/") base += '/';
  if (input_path.compare(0, base.size(), base) != 0) return {};
  const std::string inside = input_path.substr(base.size());
  const size_t cut = inside.rfind('/');
  return cut == std::string::npos ? std::string() : inside.substr(0, cut);
}

FolderMade make_subfolders(const std::string& folder, const std::string& sub) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {FolderBlock::System, errno, folder};
  std::string path = folder;
  for (const std::string& level : levels_of(sub)) {
    path = path.empty() || path.back() == kPathSeparator ? path + level : path + kPathSeparator + level;
    // EEXIST settles nothing yet: the name may be a folder, a file or a link, and the open below
    // tells which.
    if (::mkdirat(fd, level.c_str(), kFolderMode) != 0 && errno != EEXIST) {
      const int error = errno;
      ::close(fd);
      return {FolderBlock::System, error, path};
    }
    // Opened from its parent's descriptor, so a folder renamed higher up midway cannot redirect
    // the walk.
    const int next = ::openat(fd, level.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) {
      const int error = errno;
      struct stat info {};
      // Looks at the name itself, not a link's target; errno was saved first because this call can
      // overwrite it.
      const bool known = ::fstatat(fd, level.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
      ::close(fd);
      if (known && S_ISLNK(info.st_mode)) return {FolderBlock::Link, 0, path};
      if (known && !S_ISDIR(info.st_mode)) return {FolderBlock::File, 0, path};
      return {FolderBlock::System, error, path};
    }
    ::close(fd);
    fd = next;
  }
  ::close(fd);
  return {};
}

std::string nearest_existing_folder(const std::string& path) {
  std::string at = path;
  while (!at.empty() && !path_exists(at)) {
    const size_t cut = at.find_last_of(kPathSeparator);
    if (cut == std::string::npos) return ".";
    // A cut at 0 keeps the leading separator, so "/x" climbs to "/" and not to an empty path.
    at = cut == 0 ? at.substr(0, 1) : at.substr(0, cut);
  }
  return at.empty() ? "." : at;
}

}  // namespace corvane
