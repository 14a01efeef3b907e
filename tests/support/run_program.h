#pragma once
// Runs a program (the built corvane-cli, ffprobe, ffmpeg) and collects its
// exit status and output.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "scratch_folder.h"

namespace corvane::test {

struct ProgramResult {
  int exit_code = -1;  // 128 + signal when it was killed
  std::string out;
  std::string err;
};

// How the child is set up before the program starts.
struct ChildSetup {
  std::vector<int> closed_descriptors;  // closed after the output files are in place
  bool errors_to_gone_reader = false;   // standard error into a pipe nobody reads
  std::string working_folder;           // empty: the test's own
  long file_size_limit = -1;            // bytes any file may grow to; -1: no limit
  long address_space_limit = -1;        // bytes of memory the program may map; -1: no limit
};

// A program started in the background; its output goes to files in a scratch folder.
class RunningProgram {
 public:
  RunningProgram(const std::string& program, const std::vector<std::string>& args, const ChildSetup& setup = {});
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  pid_t pid() const { return pid_; }
  // True once the program has ended (does not block).
  bool has_ended();
  // Waits for the end and returns what it printed.
  ProgramResult wait();
  // Polls until done() holds, the program ends or the limit passes; done()'s last answer.
  bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(60));

 private:
  pid_t pid_ = -1;
  bool waited_ = false;
  bool ended_ = false;
  int status_ = 0;
  ScratchFolder scratch_;
};

ProgramResult run_program(const std::string& program, const std::vector<std::string>& args);

// Runs the program on a pseudo-terminal; out holds all it wrote there.
ProgramResult run_in_terminal(const std::string& program, const std::vector<std::string>& args);

// corvane-cli from the build tree.
std::string cli_path();
ProgramResult run_cli(const std::vector<std::string>& args);

}  // namespace corvane::test
