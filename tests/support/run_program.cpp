/*
 * Starts programs directly with fork and exec, without a shell, and collects their exit status and
 * output. RunningProgram sends output to files in its scratch folder, so a child that prints a lot
 * cannot block on a full pipe while the test does other work. has_ended() and wait() share the
 * saved status, since a child can be reaped only once. run_in_terminal() reads from a
 * pseudo-terminal instead, for programs that act differently there.
 */
#include "run_program.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <thread>

namespace corvane::test {

// argv only borrows the strings' memory, which is enough because the child gets its own copy at
// the fork.
RunningProgram::RunningProgram(const std::string& program, const std::vector<std::string>& args,
                               const ChildSetup& setup) {
  const std::string out = scratch_.file("out");
  const std::string err = scratch_.file("err");
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  int gone_reader[2] = {-1, -1};
  // With the read end closed before the fork, neither process holds a reader, so the child's
  // writes to standard error fail with EPIPE or raise SIGPIPE.
  if (setup.errors_to_gone_reader && ::pipe(gone_reader) == 0) ::close(gone_reader[0]);
  pid_ = ::fork();
  if (pid_ == 0) {
    const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err_fd = gone_reader[1] >= 0 ? gone_reader[1] : ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null_fd = ::open("/dev/null", O_RDONLY);
    ::dup2(out_fd, STDOUT_FILENO);
    ::dup2(err_fd, STDERR_FILENO);
    ::dup2(null_fd, STDIN_FILENO);
    for (const int fd : {out_fd, err_fd, null_fd}) {
      // A descriptor numbered 0 to 2 is itself a standard stream and must stay open.
      if (fd > STDERR_FILENO) ::close(fd);
    }
    for (const int fd : setup.closed_descriptors) ::close(fd);
    // _exit() leaves without running the exit handlers or flushing the buffers copied from the
    // test program. 126 means the folder could not be entered, 127 that the program could not be
    // started.
    if (!setup.working_folder.empty() && ::chdir(setup.working_folder.c_str()) != 0) ::_exit(126);
    if (setup.file_size_limit >= 0) {
      // As a shell leaves it: a write past the limit raises SIGXFSZ unless
      // the program ignores it.
      ::signal(SIGXFSZ, SIG_DFL);
      const rlimit limit{static_cast<rlim_t>(setup.file_size_limit), static_cast<rlim_t>(setup.file_size_limit)};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (setup.address_space_limit >= 0) {
      const rlimit limit{static_cast<rlim_t>(setup.address_space_limit),
                         static_cast<rlim_t>(setup.address_space_limit)};
      ::setrlimit(RLIMIT_AS, &limit);
    }
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  if (gone_reader[1] >= 0) ::close(gone_reader[1]);
}

RunningProgram::~RunningProgram() {
  // Runs before scratch_ is destroyed, so the child has ended before its output folder is removed.
  if (!waited_) wait();
}

bool RunningProgram::has_ended() {
  // After a failed fork pid_ is -1, which waitpid() would take as any child, hence the check.
  if (!ended_ && pid_ > 0 && ::waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
  return ended_;
}

bool RunningProgram::wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto give_up = std::chrono::steady_clock::now() + limit;
  while (!done() && !has_ended() && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Asked once more, so that what the program did just before it ended still counts.
  return done();
}

// A child already reaped by has_ended() is not waited for again; its saved status is used. Signal
// 9 gives 137, and a failed fork leaves -1.
ProgramResult RunningProgram::wait() {
  ProgramResult result;
  if (!ended_ && pid_ > 0 && ::waitpid(pid_, &status_, 0) == pid_) ended_ = true;
  if (ended_) result.exit_code = WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
  waited_ = true;
  result.out = read_bytes(scratch_.file("out"));
  result.err = read_bytes(scratch_.file("err"));
  return result;
}

ProgramResult run_program(const std::string& program, const std::vector<std::string>& args) {
  return RunningProgram(program, args).wait();
}

ProgramResult run_in_terminal(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  ProgramResult result;
  int terminal = -1;
  const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
  if (pid < 0) return result;
  if (pid == 0) {
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  char buffer[4096];
  // The terminal is drained before waitpid(), as a child blocked on a full terminal would never
  // end. The loop stops when read() fails or returns 0, which happens once the child's side is
  // closed. Both output streams arrive in out, and err stays empty.
  for (ssize_t n; (n = ::read(terminal, buffer, sizeof buffer)) > 0;) result.out.append(buffer, n);
  ::close(terminal);
  int status = 0;
  if (::waitpid(pid, &status, 0) == pid)
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

std::string cli_path() { return std::string(CORVANE_BIN_DIR) + "/corvane-cli"; }

ProgramResult run_cli(const std::vector<std::string>& args) { return run_program(cli_path(), args); }

}  // namespace corvane::test
