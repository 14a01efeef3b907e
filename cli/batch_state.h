#pragma once
// The state file of a command-line batch (--state FILE): the command's
// options, each file with its source's size and time, its planned output,
// its resumable part and how far it got. Written whole (atomically) on every
// change; --resume FILE runs the batch again from it: finished files are not
// converted again, the interrupted one continues from its part.
#include <cstdint>
#include <string>
#include <vector>

#include "cli/options.h"
#include "engine/run/job_record.h"

namespace corvane::cli {

enum class FileState { Waiting, Converting, Done, Failed };

struct StateEntry {
  std::string input;
  int64_t size = -1;
  int64_t mtime_ns = 0;
  std::string output;
  std::string part;
  FileState state = FileState::Waiting;
  int percent = 0;
};

// The batch as a whole: running (or killed while it ran), interrupted by
// the user, or ended (every file converted or failed).
enum class BatchEnd { Running, Interrupted, Ended };

struct BatchState {
  std::vector<std::string> options;  // as batch_arguments gives them
  std::vector<StateEntry> entries;
  BatchEnd end = BatchEnd::Running;
};

std::string state_text(const BatchState& state);
// False, with why, when the text is not a state file.
bool parse_state_text(const std::string& text, BatchState& state, std::string& error);

// Reads path; false, with why, when it cannot be read or is not a state file.
bool read_state_file(const std::string& path, BatchState& state, std::string& error);

// The source's size and modification time now; false when it cannot be looked at.
bool source_stamp(const std::string& input, int64_t& size, int64_t& mtime_ns);

// True when the entry's source is still as it was when its state was written.
bool source_unchanged(const StateEntry& entry);

// --resume: the command line the state file keeps, parsed again with the
// files not yet converted (index: each one's entry in the state) and with
// the --jobs and --cores given now.
ParseResult resumed_options(const CliOptions& given, const BatchState& state, std::vector<size_t>& index);

// A new batch under the name of an unfinished one: the old one's parts go.
void discard_unfinished(const std::string& state_file);

// Keeps a running batch's state file up to date: written whenever a file
// begins or ends and as its conversion passes another fragment.
class StateKeeper {
 public:
  StateKeeper(std::string path, BatchState state) : path_(std::move(path)), state_(std::move(state)) {}

  // Writes the file now; false when it cannot be written.
  bool write();
  const BatchState& state() const { return state_; }

  // Entry i began, got to seconds of its media (percent), or ended with status.
  void began(size_t i);
  void reached(size_t i, int percent, double seconds);
  void ended(size_t i, int8_t status);
  // The whole batch ended; interrupted: stopped by the user.
  void batch_ended(bool interrupted);

  // For one file at a time in this process: follows the record (entries map
  // the record's entries to the state's).
  void follow(const JobRecord& job, const std::vector<size_t>& entries);

 private:
  std::string path_;
  BatchState state_;
  std::vector<int64_t> fragments_seen_;
  int followed_current_ = -1;
  int next_to_end_ = 0;
  bool failed_write_told_ = false;
};

// How a batch's entries are kept in its state file.
struct StatePlan {
  StateKeeper* keeper = nullptr;    // null: no state file
  std::vector<size_t> index;        // each batch entry's entry in the state
  std::vector<char> continue_part;  // each batch entry's: continue its part
  // A batch entry's part (empty without a state file).
  const std::string& part(size_t entry) const;
};

}  // namespace corvane::cli
