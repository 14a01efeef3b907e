#include "platform/folder_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace corvane::platform {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

char folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// An entry of a folder and whether it is one.
struct Entry {
  std::string name;
  bool folder = false;
};

// The entries of the folder at path, hidden ones left out; false when it
// cannot be opened as a folder (a link is not followed unless follow).
bool read_entries(const std::string& path, bool follow, std::vector<Entry>& entries) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
  if (fd < 0) return false;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return false;
  }
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] == '.') continue;  // hidden, and "." and ".."
    unsigned char type = entry->d_type;
    if (type == DT_UNKNOWN || type == DT_LNK) {
      // Only here is the entry itself asked: its kind, or where its link goes.
      struct stat info {};
      if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (S_ISLNK(info.st_mode)) {
        if (::fstatat(::dirfd(dir), entry->d_name, &info, 0) != 0 || !S_ISREG(info.st_mode)) continue;
        type = DT_REG;  // a link to a file; never one to a folder
      } else {
        type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : DT_UNKNOWN;
      }
    }
    if (type == DT_DIR || type == DT_REG) entries.push_back({entry->d_name, type == DT_DIR});
  }
  ::closedir(dir);
  return true;
}

bool cancelled(const WalkControl& control) { return control.cancel && control.cancel->load(std::memory_order_relaxed); }

void walk(const std::string& path, bool follow, const WalkControl& control, std::vector<std::string>& files) {
  std::vector<Entry> entries;
  if (cancelled(control) || !read_entries(path, follow, entries)) return;
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return natural_less(a.name, b.name); });
  const std::string prefix = path.empty() || path.back() == '/' ? path : path + '/';
  for (const Entry& entry : entries) {
    if (cancelled(control)) return;
    if (entry.folder) {
      walk(prefix + entry.name, false, control, files);
      continue;
    }
    files.push_back(prefix + entry.name);
    if (control.found) control.found->fetch_add(1, std::memory_order_relaxed);
  }
}

}  // namespace

bool natural_less(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (is_digit(a[i]) && is_digit(b[j])) {
      // Leading zeros do not count; then the longer number is the larger, then the digits decide.
      size_t start_a = i, start_b = j;
      while (start_a < a.size() && a[start_a] == '0') ++start_a;
      while (start_b < b.size() && b[start_b] == '0') ++start_b;
      size_t end_a = start_a, end_b = start_b;
      while (end_a < a.size() && is_digit(a[end_a])) ++end_a;
      while (end_b < b.size() && is_digit(b[end_b])) ++end_b;
      if (end_a - start_a != end_b - start_b) return end_a - start_a < end_b - start_b;
      const int digits = a.compare(start_a, end_a - start_a, b, start_b, end_b - start_b);
      if (digits != 0) return digits < 0;
      i = end_a;
      j = end_b;
      continue;
    }
    const char x = folded(a[i]), y = folded(b[j]);
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    ++i;
    ++j;
  }
  if (i < a.size() || j < b.size()) return j < b.size();  // a shorter one first
  return a < b;
}

std::vector<std::string> walk_folder(const std::string& folder, WalkControl control) {
  std::vector<std::string> files;
  // The folder itself is the one asked for, also when it is reached through a link.
  walk(folder, true, control, files);
  return files;
}

}  // namespace corvane::platform
