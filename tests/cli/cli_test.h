#pragma once
// What the corvane-cli tests share: the short clip, a scratch folder with
// in/ and out/ and copies of clips in it, and ways to watch a run's processes.
#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/clips.h"
#include "support/run_program.h"
#include "support/scratch_folder.h"

namespace corvane::test {

inline const std::string kShortClip = fixture("h264_aac.mp4");  // 2 s, 320x240, 25 fps
inline constexpr int kShortClipFrames = 50;

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_ / "in");
    std::filesystem::create_directories(out_dir());
  }

  std::filesystem::path out_dir() const { return dir_ / "out"; }
  std::string in(const std::string& name) const { return (dir_ / "in" / name).string(); }
  std::string out(const std::string& name) const { return (out_dir() / name).string(); }
  // A copy of a clip (the short one unless told) at dir/relative.
  std::string clip_at(const std::string& relative, const std::string& source = kShortClip) const {
    const std::filesystem::path path = dir_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::filesystem::copy_file(source, path, std::filesystem::copy_options::overwrite_existing);
    return path.string();
  }
  // A copy of source in in/.
  std::string copy_of(const std::string& source, const std::string& name) const {
    return clip_at("in/" + name, source);
  }

  ScratchFolder scratch_;
  const std::filesystem::path dir_{scratch_.path()};
};

// Polls until done() holds or the limit passes; done()'s last answer.
inline bool eventually(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(60)) {
  const auto give_up = std::chrono::steady_clock::now() + limit;
  while (!done() && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return done();
}

// Ends the program when it has not ended within the limit: a hang fails the
// test instead of stalling the run.
inline ProgramResult wait_within(RunningProgram& program, std::chrono::seconds limit) {
  if (!eventually([&] { return program.has_ended(); }, limit)) ::kill(program.pid(), SIGKILL);
  return program.wait();
}

// The running children of pid.
inline std::vector<pid_t> children_of(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  std::vector<pid_t> children;
  for (pid_t child; in >> child;) children.push_back(child);
  return children;
}

// The first count processors this process may run on, as taskset's list; empty when it has fewer.
inline std::string first_processors(int count) {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return {};
  std::string list;
  for (int cpu = 0; cpu < CPU_SETSIZE && count > 0; ++cpu) {
    if (!CPU_ISSET(cpu, &set)) continue;
    list += (list.empty() ? "" : ",") + std::to_string(cpu);
    --count;
  }
  return count == 0 ? list : std::string();
}

inline bool process_exists(pid_t pid) { return ::kill(pid, 0) == 0; }

// The process's name, empty once it has gone (a read of one that ends
// meanwhile throws in the library: taken as gone).
inline std::string process_name(pid_t pid) {
  try {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
  } catch (const std::ios_base::failure&) {
    return {};
  }
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace corvane::test
