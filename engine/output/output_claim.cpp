#include "engine/output/output_claim.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <random>
#include <set>
#include <utility>

#include "engine/output/output_names.h"

extern "C" {
#include <libavutil/error.h>
}

namespace corvane {
namespace {

constexpr int kAttempts = 1000;
constexpr mode_t kFileMode = 0666;  // narrowed by the umask
constexpr char kTempPrefix[] = ".corvane-";
constexpr char kTempSuffix[] = ".part";
constexpr size_t kTempDigits = 8;

std::atomic<void (*)(const std::string&)> g_claim_hook{nullptr};

// The temporary being written: its folder and the file, both open, the file
// locked. One at a time per process (the worker's current entry).
struct HeldTemp {
  int folder_fd = -1;
  int file_fd = -1;
  std::string path;
  std::string name;  // inside the folder
};
std::mutex g_held_mutex;
HeldTemp g_held;

// The same for remove_unfinished_output: the folder descriptor and the name,
// written only while the flag is clear.
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);
char g_unfinished[256];
std::atomic<int> g_unfinished_folder{-1};
std::atomic<bool> g_unfinished_set{false};

void remember_unfinished(int folder_fd, const std::string& name) {
  g_unfinished_set.store(false);
  if (name.size() >= sizeof g_unfinished) return;
  name.copy(g_unfinished, name.size());
  g_unfinished[name.size()] = '\0';
  g_unfinished_folder.store(folder_fd);
  g_unfinished_set.store(true);
}

int open_folder(const std::string& folder) {
  return ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// True while name in the folder is still the file open as fd.
bool still_named(int folder_fd, const std::string& name, int fd) {
  struct stat named {}, open {};
  return ::fstatat(folder_fd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &open) == 0 &&
         same_file(named, open);
}

void close_held(HeldTemp& held) {
  if (held.file_fd >= 0) ::close(held.file_fd);  // the lock goes with it
  if (held.folder_fd >= 0) ::close(held.folder_fd);
  held = HeldTemp{};
}

// Once per folder and process: what killed runs left there goes.
void sweep_once(int folder_fd, const std::string& folder) {
  static std::mutex mutex;
  static std::set<std::pair<dev_t, ino_t>> swept;
  struct stat info {};
  if (::fstat(folder_fd, &info) != 0) return;
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (!swept.insert({info.st_dev, info.st_ino}).second) return;
  }
  remove_stale_temporaries(folder);
}

// A new temporary in the folder, locked and still under its name. 0 or errno.
int create_locked(int folder_fd, const std::string& name, int& fd) {
  fd = ::openat(folder_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode);
  if (fd < 0) return errno;
  // A sweep may have taken it between the create and the lock: then it is
  // no longer under its name, and another name is tried.
  if (::flock(fd, LOCK_EX) != 0 || !still_named(folder_fd, name, fd)) {
    ::close(fd);
    fd = -1;
    return EEXIST;
  }
  return 0;
}

// The finished temporary under name, unless that name exists. 0 or errno.
int rename_if_free(int folder_fd, const std::string& from, const std::string& to) {
  if (::renameat2(folder_fd, from.c_str(), folder_fd, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without a no-replace rename: an exclusive create takes the
  // name first, and the whole file then replaces the empty one.
  const int fd = ::openat(folder_fd, to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode);
  if (fd < 0) return errno;
  ::close(fd);
  if (::renameat(folder_fd, from.c_str(), folder_fd, to.c_str()) == 0) return 0;
  const int error = errno;
  ::unlinkat(folder_fd, to.c_str(), 0);
  return error;
}

}  // namespace

std::string folder_of(const std::string& path) {
  const std::string folder = path.substr(0, path.size() - file_name_of(path).size());
  return folder.empty() ? "." : folder;
}

bool temporary_name(const std::string& name) {
  const size_t prefix = sizeof kTempPrefix - 1;
  const size_t suffix = sizeof kTempSuffix - 1;
  if (name.size() != prefix + kTempDigits + suffix) return false;
  if (name.compare(0, prefix, kTempPrefix) != 0 || name.compare(prefix + kTempDigits, suffix, kTempSuffix) != 0)
    return false;
  for (size_t i = prefix; i < prefix + kTempDigits; ++i) {
    const char c = name[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

int create_temp_output(const std::string& final_path, std::string& temp_path) {
  const std::string folder = folder_of(final_path);
  const int folder_fd = open_folder(folder);
  if (folder_fd < 0) return AVERROR(errno);
  sweep_once(folder_fd, folder);
  std::random_device seed;
  std::mt19937 random(seed());
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%08x%s", kTempPrefix, static_cast<unsigned>(random()), kTempSuffix);
    int fd = -1;
    const int error = create_locked(folder_fd, name, fd);
    if (error == 0) {
      std::lock_guard<std::mutex> lock(g_held_mutex);
      close_held(g_held);
      g_held = HeldTemp{folder_fd, fd, final_path.substr(0, final_path.size() - file_name_of(final_path).size()) + name,
                        name};
      temp_path = g_held.path;
      remember_unfinished(folder_fd, name);
      return 0;
    }
    if (error != EEXIST) {
      ::close(folder_fd);
      return AVERROR(error);
    }
  }
  ::close(folder_fd);
  return AVERROR(EEXIST);
}

int claim_output(const std::string& temp_path, std::string& final_path) {
  std::lock_guard<std::mutex> lock(g_held_mutex);
  if (temp_path.empty() || temp_path != g_held.path) return AVERROR(EINVAL);
  std::set<std::string> taken;
  std::string candidate = final_path;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (auto hook = g_claim_hook.load()) hook(candidate);
    const int error = rename_if_free(g_held.folder_fd, g_held.name, file_name_of(candidate));
    if (error == 0) {
      g_unfinished_set.store(false);
      close_held(g_held);
      final_path = candidate;
      return 0;
    }
    if (error != EEXIST) return AVERROR(error);
    taken.insert(candidate);
    candidate = unique_output_path(final_path, taken);
  }
  return AVERROR(EEXIST);
}

std::string reachable_temp_path(const std::string& temp_path) {
  std::lock_guard<std::mutex> lock(g_held_mutex);
  if (temp_path.empty() || temp_path != g_held.path) return temp_path;
  return "/proc/self/fd/" + std::to_string(g_held.file_fd);
}

void remove_temp_output(const std::string& temp_path) {
  if (temp_path.empty()) return;
  std::lock_guard<std::mutex> lock(g_held_mutex);
  g_unfinished_set.store(false);
  if (temp_path != g_held.path) {
    ::unlink(temp_path.c_str());
    return;
  }
  // A folder that no longer lets the name go (made read-only meanwhile) at
  // least loses the bytes; a later run there removes the empty file.
  if (::unlinkat(g_held.folder_fd, g_held.name.c_str(), 0) != 0) (void)!::ftruncate(g_held.file_fd, 0);
  close_held(g_held);
}

void remove_unfinished_output() {
  if (g_unfinished_set.load()) ::unlinkat(g_unfinished_folder.load(), g_unfinished, 0);
}

int remove_stale_temporaries(const std::string& folder) {
  const int folder_fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd < 0) return 0;
  DIR* listing = ::fdopendir(::dup(folder_fd));
  if (!listing) {
    ::close(folder_fd);
    return 0;
  }
  int removed = 0;
  while (const dirent* item = ::readdir(listing)) {
    const std::string name = item->d_name;
    if (!temporary_name(name)) continue;
    const int fd = ::openat(folder_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat info {};
    // Only our own: in a shared folder another user's temporaries are theirs
    // to clear, even for root. Unlocked means no live process is writing it.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && still_named(folder_fd, name, fd) &&
        ::unlinkat(folder_fd, name.c_str(), 0) == 0)
      ++removed;
    ::close(fd);
  }
  ::closedir(listing);
  ::close(folder_fd);
  return removed;
}

void set_claim_hook(void (*hook)(const std::string& name)) { g_claim_hook = hook; }

}  // namespace corvane
