#pragma once
// The memory this process and its children may still take: what the system
// has available, or less where a control group holds it to a limit.
#include <cstdint>
#include <string>

namespace corvane {

// The smaller of MemAvailable and what the control groups' limits leave
// (cgroup v2 memory.max less memory.current, or v1's limit_in_bytes less
// usage_in_bytes, of this process's group and those above it); -1 when
// neither can be read. CORVANE_MEMORY_BUDGET_MIB, when
// set, is taken instead: for tests, which must not fill the machine.
int64_t memory_budget();

// Read from the files' texts: MemAvailable of /proc/meminfo in bytes, -1
// when it has none; and a limit less its usage, -1 for no limit ("max" or
// unreadable).
int64_t mem_available_from(const std::string& meminfo);
int64_t cgroup_room_from(const std::string& limit, const std::string& usage);

// How many processes the out-of-memory killer has ended since the system
// started (oom_kill of /proc/vmstat); -1 when it cannot tell.
int64_t oom_kills_so_far();

}  // namespace corvane
