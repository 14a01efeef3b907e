#include "engine/run/memory_budget.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

namespace corvane {
namespace {

// Larger than any machine's memory: a v1 group without a limit says so.
constexpr int64_t kNoLimit = int64_t{1} << 60;

std::string file_text(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The number after key in text, as "key value" lines have it; -1 when absent.
int64_t value_after(const std::string& text, const std::string& key) {
  std::istringstream in(text);
  for (std::string name; in >> name;) {
    int64_t value = 0;
    if (name == key && in >> value) return value;
    in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  }
  return -1;
}

// This process's group folder under the v2 hierarchy, or the v1 memory one.
std::string group_path(bool& v2) {
  std::istringstream in(file_text("/proc/self/cgroup"));
  for (std::string line; std::getline(in, line);) {
    const size_t first = line.find(':');
    const size_t second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    const std::string path = line.substr(second + 1);
    if (controllers == "memory") {
      v2 = false;
      return "/sys/fs/cgroup/memory" + path;
    }
    if (line.compare(0, first, "0") == 0 && controllers.empty()) {
      v2 = true;
      return "/sys/fs/cgroup" + path;
    }
  }
  return {};
}

// The least room any group on the way up leaves: a limit set on an
// ancestor holds its descendants too.
int64_t cgroup_room() {
  bool v2 = false;
  const std::string group = group_path(v2);
  if (group.empty()) return -1;
  const std::string limit_file = v2 ? "/memory.max" : "/memory.limit_in_bytes";
  const std::string usage_file = v2 ? "/memory.current" : "/memory.usage_in_bytes";
  const std::string top = v2 ? "/sys/fs/cgroup" : "/sys/fs/cgroup/memory";
  int64_t least = -1;
  for (std::string path = group; path.size() >= top.size(); path = path.substr(0, path.rfind('/'))) {
    const int64_t room = cgroup_room_from(file_text(path + limit_file), file_text(path + usage_file));
    if (room >= 0) least = least < 0 ? room : std::min(least, room);
    if (path.size() == top.size()) break;
  }
  return least;
}

}  // namespace

int64_t mem_available_from(const std::string& meminfo) {
  const int64_t kib = value_after(meminfo, "MemAvailable:");
  return kib < 0 ? -1 : kib * 1024;
}

int64_t cgroup_room_from(const std::string& limit, const std::string& usage) {
  std::istringstream limit_in(limit), usage_in(usage);
  int64_t most = 0, used = 0;
  if (!(limit_in >> most) || most >= kNoLimit) return -1;
  if (!(usage_in >> used)) used = 0;
  return std::max<int64_t>(most - used, 0);
}

int64_t memory_budget() {
  if (const char* given = std::getenv("CORVANE_MEMORY_BUDGET_MIB")) {
    char* end = nullptr;
    const long long mib = std::strtoll(given, &end, 10);
    if (end != given && mib >= 0) return static_cast<int64_t>(mib) * 1024 * 1024;
  }
  const int64_t available = mem_available_from(file_text("/proc/meminfo"));
  const int64_t room = cgroup_room();
  if (available < 0) return room;
  return room < 0 ? available : std::min(available, room);
}

int64_t oom_kills_so_far() { return value_after(file_text("/proc/vmstat"), "oom_kill"); }

}  // namespace corvane
