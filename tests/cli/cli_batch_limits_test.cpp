// A side-by-side batch held to the machine's limits: stopped and continued
// as one, under a process limit, within a memory budget.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "cli_test.h"
#include "engine/run/chunk_plan.h"
#include "engine/run/memory_estimate.h"
#include "engine/run/thread_plan.h"
#include "long_conversion.h"
#include "support/media_probe.h"

namespace corvane::test {
namespace {

namespace fs = std::filesystem;

// The state letter of /proc/PID/stat ('T': stopped); 0 when it has gone.
char process_state(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(in, stat);
  const size_t name_end = stat.rfind(')');
  return name_end != std::string::npos && name_end + 2 < stat.size() ? stat[name_end + 2] : '\0';
}

bool all_in_state(const std::vector<pid_t>& pids, char state) {
  return std::all_of(pids.begin(), pids.end(), [&](pid_t pid) { return process_state(pid) == state; });
}

// The memory budget the batch is told, for the while it lives.
class MemoryBudget {
 public:
  explicit MemoryBudget(int mib) { ::setenv("CORVANE_MEMORY_BUDGET_MIB", std::to_string(mib).c_str(), 1); }
  ~MemoryBudget() { ::unsetenv("CORVANE_MEMORY_BUDGET_MIB"); }
};

// A memory control group of its own under this process's (cgroup v1), for
// the programs started in it; none where the system gives none.
class MemoryGroup {
 public:
  MemoryGroup() {
    std::ifstream in("/proc/self/cgroup");
    for (std::string line; std::getline(in, line);) {
      const size_t at = line.find(":memory:");
      if (at == std::string::npos) continue;
      const fs::path group =
          fs::path("/sys/fs/cgroup/memory" + line.substr(at + 8)) / ("corvane-test-" + std::to_string(::getpid()));
      std::error_code ec;
      if (fs::create_directory(group, ec)) path_ = group;
    }
  }
  ~MemoryGroup() {
    std::error_code ec;
    if (!path_.empty()) fs::remove(path_, ec);  // empty once its programs have ended
  }
  bool made() const { return !path_.empty(); }
  bool set(const std::string& file, const std::string& value) const {
    std::ofstream out(path_ / file);
    out << value << std::flush;
    return static_cast<bool>(out);
  }
  int64_t peak() const {
    std::ifstream in(path_ / "memory.max_usage_in_bytes");
    int64_t bytes = -1;
    in >> bytes;
    return bytes;
  }
  // Runs corvane-cli with args in the group, from its peak of memory reset.
  ProgramResult run(const std::vector<std::string>& args) const {
    set("memory.max_usage_in_bytes", "0");
    std::string script = "echo $$ > '" + (path_ / "cgroup.procs").string() + "' && exec '" + cli_path() + "'";
    for (const std::string& arg : args) script += " '" + arg + "'";
    return run_program("/bin/sh", {"-c", script});
  }

 private:
  fs::path path_;
};

class CliBatchLimits : public CliTest {
 protected:
  std::vector<std::string> copies(int count, const std::string& source = kShortClip) {
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) paths.push_back(copy_of(source, "c" + std::to_string(i) + ".mp4"));
    return paths;
  }
  std::vector<std::string> batch_args(int jobs, const std::vector<std::string>& inputs,
                                      const std::vector<std::string>& targets = {}) {
    std::vector<std::string> args = {"--jobs", std::to_string(jobs), "-o", out_dir().string()};
    args.insert(args.end(), targets.begin(), targets.end());
    args.insert(args.end(), inputs.begin(), inputs.end());
    return args;
  }
};

// corvane-cli in a process group of its own, as a shell starts a job: its
// parent, this test, is in another group of the same session, so that a
// terminal's stop signal stops it (a group with no such parent is orphaned,
// and the system drops the signal). Its standard error goes to err.
class GroupLeader {
 public:
  GroupLeader(const std::vector<std::string>& args, const std::string& err) : err_(err) {
    std::vector<std::string> all = {cli_path()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setpgid(0, 0);
      const int errors = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int nothing = ::open("/dev/null", O_RDWR);
      ::dup2(nothing, STDIN_FILENO);
      ::dup2(nothing, STDOUT_FILENO);
      ::dup2(errors, STDERR_FILENO);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::setpgid(pid_, pid_);
  }
  ~GroupLeader() {
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      wait_within(std::chrono::seconds(10));
    }
  }
  pid_t pid() const { return pid_; }
  // The exit status, or -1 when it has not ended within the limit (it is killed then).
  int wait_within(std::chrono::seconds limit) {
    int status = 0;
    bool reaped = false;
    const bool done = eventually([&] { return reaped = reaped || ::waitpid(pid_, &status, WNOHANG) == pid_; }, limit);
    ended_ = true;
    if (!done) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  std::string err() const { return read_bytes(err_); }

 private:
  pid_t pid_ = -1;
  bool ended_ = false;
  std::string err_;
};

// Ctrl-Z (SIGTSTP) and a SIGSTOP of the parent stop every child with it;
// SIGCONT lets them all go on, and the batch ends as one never stopped.
TEST_F(CliBatchLimits, AStoppedBatchStopsItsChildrenAndGoesOnAsOne) {
  for (const int stop : {SIGTSTP, SIGSTOP}) {
    SCOPED_TRACE(strsignal(stop));
    fs::remove_all(out_dir());
    fs::create_directories(out_dir());
    GroupLeader cli(batch_args(2, copies(2, ten_second_clip()), long_conversion_targets()),
                    (dir_ / "err.txt").string());
    ASSERT_TRUE(eventually([&] { return outputs_under_way(out_dir()) == 2; })) << cli.err();
    const std::vector<pid_t> children = children_of(cli.pid());
    ASSERT_EQ(children.size(), 2u);
    ASSERT_EQ(::kill(cli.pid(), stop), 0);
    EXPECT_TRUE(eventually([&] { return process_state(cli.pid()) == 'T'; }, std::chrono::seconds(5)));
    EXPECT_TRUE(eventually([&] { return all_in_state(children, 'T'); }, std::chrono::seconds(5)));
    // Stopped, they stay so.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(all_in_state(children, 'T'));
    ASSERT_EQ(::kill(cli.pid(), SIGCONT), 0);
    EXPECT_TRUE(eventually(
        [&] {
          return std::none_of(children.begin(), children.end(), [](pid_t pid) { return process_state(pid) == 'T'; });
        },
        std::chrono::seconds(5)));
    EXPECT_EQ(cli.wait_within(std::chrono::seconds(120)), 0) << cli.err();
    EXPECT_EQ(names_in(out_dir()), (std::vector<std::string>{"c0.mp4", "c1.mp4"}));
  }
}

// Under a process limit of 40 (ulimit -u 40), 19 files side by side wait for
// room instead of failing: every one is converted.
TEST_F(CliBatchLimits, AProcessLimitMakesFilesWaitNotFail) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root: the limit is tried as user nobody";
  if (!fs::exists("/usr/bin/prlimit") || !fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "no prlimit or setpriv";
  const std::vector<std::string> inputs = copies(19);
  fs::permissions(dir_, fs::perms::all);
  fs::permissions(out_dir(), fs::perms::all);
  fs::permissions(dir_ / "in", fs::perms::all);
  std::vector<std::string> args = {"--nproc=40",     "--",      "/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                   "--clear-groups", cli_path()};
  const std::vector<std::string> batch = batch_args(15, inputs);
  args.insert(args.end(), batch.begin(), batch.end());
  const ProgramResult result = run_program("/usr/bin/prlimit", args);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(names_in(out_dir()).size(), 19u) << result.err;
  EXPECT_EQ(result.err.find("could not be started"), std::string::npos) << result.err;
}

// What the memory the batch may use allows: all side by side, fewer at once,
// or none, which fails each file before it starts.
TEST_F(CliBatchLimits, FilesBeginSideBySideOnlyAsFarAsTheirMemoryFits) {
  struct Case {
    int budget_mib;
    size_t most_at_once;  // 0: none begins
  };
  // The 640x360 clip is told to need some 150 MiB.
  const Case cases[] = {{100000, 4}, {300, 2}, {100, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.budget_mib);
    fs::remove_all(out_dir());
    fs::create_directories(out_dir());
    const MemoryBudget budget(c.budget_mib);
    RunningProgram cli(cli_path(), batch_args(4, copies(4, ten_second_clip())));
    size_t most = 0;
    while (!cli.has_ended()) {
      most = std::max(most, children_of(cli.pid()).size());
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const ProgramResult result = cli.wait();
    if (c.most_at_once == 0) {
      EXPECT_EQ(result.exit_code, 1);
      EXPECT_EQ(lines_of(result.err).size(), 5u) << result.err;  // four refusals and "nothing to convert"
      // The need follows the machine's thread plan: 0.1 GiB on 2 processors, 0.2 on 15.
      const size_t need = result.err.find("c0.mp4: refused: needs about 0.");
      EXPECT_NE(need, std::string::npos) << result.err;
      EXPECT_EQ(result.err.find(" GiB of memory", need), need + std::string("c0.mp4: refused: needs about 0.1").size())
          << result.err;
      EXPECT_TRUE(fs::is_empty(out_dir()));
      continue;
    }
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(names_in(out_dir()).size(), 4u);
    EXPECT_LE(most, c.most_at_once);
    // The probe process counts as one child too, before the batch.
    EXPECT_GE(most, std::min<size_t>(c.most_at_once, 2));
  }
}

// A 16000x16000 picture (a header of 58 bytes) needs more than the batch may
// use, even on the leanest plan (about 6 GiB): each such file fails before
// any child begins, however many there are.
TEST_F(CliBatchLimits, AHugePictureFailsBeforeItStarts) {
  std::vector<std::string> inputs;
  for (int i = 0; i < 3; ++i) {
    inputs.push_back(in("huge" + std::to_string(i) + ".y4m"));
    ASSERT_TRUE(write_bytes(inputs.back(), "YUV4MPEG2 W16000 H16000 F25:1 Ip A1:1 C420jpeg\nFRAME\n"));
  }
  const MemoryBudget budget(4 * 1024);
  RunningProgram cli(cli_path(), batch_args(3, inputs));
  size_t most = 0;
  while (!cli.has_ended()) {
    most = std::max(most, children_of(cli.pid()).size());
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const ProgramResult result = cli.wait();
  EXPECT_EQ(result.exit_code, 1);
  const std::regex refused(R"(huge\d\.y4m: refused: needs about [0-9]+\.[0-9] GiB of memory)");
  EXPECT_EQ(std::distance(std::sregex_iterator(result.err.begin(), result.err.end(), refused), std::sregex_iterator()),
            3)
      << result.err;
  EXPECT_LE(most, 1u);  // the probe process alone
  EXPECT_TRUE(fs::is_empty(out_dir()));
}

// A child the out-of-memory killer ends beside another is told so and tried
// once more alone, where it fits: tried in a control group whose limit lies
// between what one file and two at once take.
TEST_F(CliBatchLimits, AFileTheOutOfMemoryKillerEndsIsTriedAgainAlone) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root: a memory control group of its own";
  const MemoryGroup group;
  if (!group.made()) GTEST_SKIP() << "no memory control group (cgroup v1) to be made";
  const std::string clip = in("hd.mp4");
  ASSERT_TRUE(make_clip(clip, 4, "1920x1080", 25));
  const std::vector<std::string> inputs = {copy_of(clip, "a.mp4"), copy_of(clip, "b.mp4")};
  // Told it fits, the batch begins both at once.
  const MemoryBudget budget(1024 * 1024);
  ASSERT_EQ(group.run(batch_args(2, {inputs[0]})).exit_code, 0);
  const int64_t alone = group.peak();
  fs::remove_all(out_dir());
  fs::create_directories(out_dir());
  ASSERT_EQ(group.run(batch_args(2, inputs)).exit_code, 0);
  const int64_t both = group.peak();
  if (alone <= 0 || both < alone * 5 / 4)
    GTEST_SKIP() << "two files take about what one takes: " << alone << ", " << both;
  fs::remove_all(out_dir());
  fs::create_directories(out_dir());

  ASSERT_TRUE(group.set("memory.limit_in_bytes", std::to_string((alone + both) / 2)));
  const ProgramResult result = group.run(batch_args(2, inputs));
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_NE(result.err.find("ended by the out-of-memory killer; trying it again alone"), std::string::npos)
      << result.err;
  EXPECT_EQ(result.err.find("signal 9"), std::string::npos) << result.err;
  for (const char* name : {"a.mp4", "b.mp4"}) EXPECT_NEAR(duration_seconds(out(name)), 4.0, 0.1) << name;
}

// A file that will be cut into chunks counts their memory before it begins:
// two that fit beside each other whole do not with their chunks. On four
// processors each of the two files has two, and two one-thread chunks.
TEST_F(CliBatchLimits, AFilesChunksCountInTheMemoryItWaitsFor) {
  const std::string processors = first_processors(4);
  if (processors.empty()) GTEST_SKIP() << "fewer than four processors";
  if (!fs::exists("/usr/bin/taskset")) GTEST_SKIP() << "no taskset";
  const corvane::PictureWork work{corvane::PictureSize{640, 360, 250}, 0, 0};
  const int64_t whole = corvane::memory_estimate(work, corvane::conversion_thread_plan(2));
  std::vector<std::string> inputs = copies(2, ten_second_clip());
  // Between two whole conversions and two with their chunks.
  int budget_mib = 0;
  {
    const MemoryBudget roomy(100000);
    ::setenv("CORVANE_CHUNK_SECONDS", "4", 1);
    const corvane::ChunkThreads chunks = corvane::possible_chunks(10, 2, 640 * 360, 640 * 360);
    ::unsetenv("CORVANE_CHUNK_SECONDS");
    ASSERT_EQ(chunks.workers, 2);
    const int64_t chunked = whole + corvane::chunks_bytes(chunks, 640 * 360, 640 * 360);
    budget_mib = static_cast<int>((whole + chunked) >> 20);
    ASSERT_GE(int64_t{budget_mib} << 20, 2 * whole);
    ASSERT_LT(int64_t{budget_mib} << 20, 2 * chunked);
  }
  for (const bool chunked : {false, true}) {
    SCOPED_TRACE(chunked ? "cut into chunks" : "whole");
    fs::remove_all(out_dir());
    fs::create_directories(out_dir());
    const MemoryBudget budget(budget_mib);
    if (chunked) ::setenv("CORVANE_CHUNK_SECONDS", "4", 1);
    std::vector<std::string> args = {"-c", processors, cli_path()};
    for (const std::string& arg : batch_args(2, inputs)) args.push_back(arg);
    RunningProgram cli("/usr/bin/taskset", args);
    ::unsetenv("CORVANE_CHUNK_SECONDS");
    size_t most = 0;
    while (!cli.has_ended()) {
      most = std::max(most, children_of(cli.pid()).size());
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const ProgramResult result = cli.wait();
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(names_in(out_dir()).size(), 2u);
    EXPECT_EQ(most, chunked ? 1u : 2u) << result.err;
  }
}

}  // namespace
}  // namespace corvane::test
