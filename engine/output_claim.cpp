/*
 * Creates an output under a random temporary name and later moves it to a free final name.
 * create_temp_output comes first, then either claim_output or remove_temp_output. The temporary
 * path is also kept in a fixed buffer behind an atomic flag, so that remove_unfinished_output can
 * delete the file from a signal handler; one buffer means one remembered file at a time.
 */
#include "engine/output_claim.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <random>
#include <set>

#include "engine/output_names.h"

extern "C" {
#include <libavutil/error.h>
}

namespace corvane {
namespace {

// Bounds both the search for a temporary name and the search for a final one.
constexpr int kAttempts = 1000;
constexpr mode_t kFileMode = 0666;  // narrowed by the umask

std::atomic<void (*)(const std::string&)> g_claim_hook{nullptr};

// The temporary file being written, for remove_unfinished_output. The name is
// written only while the flag is clear.
static_assert(std::atomic<bool>::is_always_lock_free);
char g_unfinished[4096];
std::atomic<bool> g_unfinished_set{false};

// The flag is cleared before the buffer changes and set after the terminator, so a handler that
// interrupts this sees no half-written name. A path that does not fit with its terminator is not
// remembered.
void remember_unfinished(const std::string& path) {
  g_unfinished_set.store(false);
  if (path.size() >= sizeof g_unfinished) return;
  path.copy(g_unfinished, path.size());
  g_unfinished[path.size()] = '\0';
  g_unfinished_set.store(true);
}

// Creates the file only when no file of that name exists. 0, or errno.
int create_exclusive(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode);
  if (fd < 0) return errno;
  ::close(fd);
  return 0;
}

}  // namespace

int create_temp_output(const std::string& final_path, std::string& temp_path) {
  // Keeps the separator: "/a/b.mp4" gives "/a/". In the same folder, the later rename stays within
  // one file system.
  const std::string folder = final_path.substr(0, final_path.size() - file_name_of(final_path).size());
  std::random_device seed;
  std::mt19937 random(seed());
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, ".corvane-%08x.part", static_cast<unsigned>(random()));
    const std::string candidate = folder + name;
    const int error = create_exclusive(candidate);
    if (error == 0) {
      temp_path = candidate;
      remember_unfinished(candidate);
      return 0;
    }
    // Only a name already in use is worth another try.
    if (error != EEXIST) return AVERROR(error);
  }
  return AVERROR(EEXIST);
}

int claim_output(const std::string& temp_path, std::string& final_path) {
  std::set<std::string> taken;
  std::string candidate = final_path;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (auto hook = g_claim_hook.load()) hook(candidate);
    const int error = create_exclusive(candidate);
    if (error == 0) {
      // The name is ours now: the whole file replaces the empty one.
      if (::rename(temp_path.c_str(), candidate.c_str()) != 0) {
        // Saved first, because unlink may change errno.
        const int rename_error = errno;
        ::unlink(candidate.c_str());
        return AVERROR(rename_error);
      }
      // The temporary name no longer exists after the rename, so there is nothing left to remove.
      g_unfinished_set.store(false);
      final_path = candidate;
      return 0;
    }
    if (error != EEXIST) return AVERROR(error);
    // Remembering refused names makes unique_output_path move on to another one.
    taken.insert(candidate);
    candidate = unique_output_path(final_path, taken);
  }
  return AVERROR(EEXIST);
}

void remove_temp_output(const std::string& temp_path) {
  if (temp_path.empty()) return;
  ::unlink(temp_path.c_str());
  g_unfinished_set.store(false);
}

void remove_unfinished_output() {
  if (g_unfinished_set.load()) ::unlink(g_unfinished);
}

void set_claim_hook(void (*hook)(const std::string& name)) { g_claim_hook = hook; }

}  // namespace corvane
