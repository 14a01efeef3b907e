/*
 * Keeps a batch's progress as plain text, one key and value per line, and reads it back to go on
 * from. state_text and parse_state_text must agree on keys and words, as each undoes the other. A
 * StateKeeper holds the BatchState in memory; its event methods change that copy first and then
 * rewrite the whole file from it. When one process converts the files, follow works those events
 * out from the shared job record. On resume, resumed_options turns the saved state back into a
 * command line plus a map from the new batch's entries to the saved ones.
 */
#include "cli/batch_state.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/output/output_names.h"
#include "engine/output/part_file.h"
#include "engine/output/part_output.h"
#include "platform/file_system.h"
#include "platform/shown_name.h"

namespace corvane::cli {
namespace {

// Compared whole with the first line, so changing it makes state files already written unreadable.
constexpr char kMagic[] = "corvane-cli batch state 1";
constexpr mode_t kStateMode = 0600;

const char* state_word(FileState state) {
  switch (state) {
    case FileState::Waiting: return "waiting";
    case FileState::Converting: return "converting";
    case FileState::Done: return "done";
    case FileState::Failed: return "failed";
  }
  return "waiting";
}

const char* end_word(BatchEnd end) {
  switch (end) {
    case BatchEnd::Running: return "running";
    case BatchEnd::Interrupted: return "interrupted";
    case BatchEnd::Ended: return "ended";
  }
  return "running";
}

// The whole text must be a number: "12x" fails because strtoll stops at the x. Empty text is
// turned away first, as strtoll would leave end on the terminator and it would pass as 0. A minus
// sign is accepted, which the default size of -1 needs.
bool parse_number(const std::string& text, int64_t& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtoll(text.c_str(), &end, 10);
  return *end == '\0';
}

}  // namespace

std::string state_text(const BatchState& state) {
  std::string text = std::string(kMagic) + "\n";
  text += std::string("batch ") + end_word(state.end) + "\n";
  // The parser takes one line per value, so free text goes through escaped_line here and
  // unescaped_line there.
  for (const std::string& option : state.options) text += "option " + escaped_line(option) + "\n";
  for (const StateEntry& entry : state.entries) {
    // Opens an entry: the parser puts the keys that follow into the latest one, so this line has
    // to come first.
    text += "file\n";
    text += "input " + escaped_line(entry.input) + "\n";
    text += "size " + std::to_string(entry.size) + "\n";
    text += "mtime " + std::to_string(entry.mtime_ns) + "\n";
    text += "output " + escaped_line(entry.output) + "\n";
    text += "part " + escaped_line(entry.part) + "\n";
    text += std::string("state ") + state_word(entry.state) + "\n";
    text += "percent " + std::to_string(entry.percent) + "\n";
  }
  return text;
}

bool parse_state_text(const std::string& text, BatchState& state, std::string& error) {
  state = BatchState{};
  std::istringstream lines(text);
  std::string line;
  if (!std::getline(lines, line) || line != kMagic) {
    error = "not a corvane-cli state file";
    return false;
  }
  // The first line is already read, so the line after it is reported as 2.
  int number = 1;
  while (std::getline(lines, line)) {
    ++number;
    const size_t space = line.find(' ');
    const std::string key = line.substr(0, space);
    std::string value;
    // Without a space, as in "file", the key is the whole line and the value stays empty. "part "
    // with nothing after it also gives an empty value.
    bool ok = space == std::string::npos || unescaped_line(line.substr(space + 1), value);
    int64_t count = 0;
    if (key == "file") {
      state.entries.emplace_back();
    } else if (key == "batch") {
      // An unknown word counts as running, so the batch is taken for unfinished.
      state.end = value == "ended"         ? BatchEnd::Ended
                  : value == "interrupted" ? BatchEnd::Interrupted
                                           : BatchEnd::Running;
    } else if (key == "option") {
      state.options.push_back(value);
    } else if (state.entries.empty()) {
      // Entry keys before the first "file" line are an error, while an unknown key inside an entry
      // is passed over.
      ok = false;
    } else {
      StateEntry& entry = state.entries.back();
      if (key == "input") {
        entry.input = value;
      } else if (key == "output") {
        entry.output = value;
      } else if (key == "part") {
        entry.part = value;
      } else if (key == "size") {
        ok = parse_number(value, entry.size);
      } else if (key == "mtime") {
        ok = parse_number(value, entry.mtime_ns);
      } else if (key == "percent") {
        ok = parse_number(value, count);
        entry.percent = static_cast<int>(count);
      } else if (key == "state") {
        // An unknown word counts as waiting, so the file is converted again rather than skipped.
        entry.state = value == "done"         ? FileState::Done
                      : value == "failed"     ? FileState::Failed
                      : value == "converting" ? FileState::Converting
                                              : FileState::Waiting;
      }
    }
    if (!ok) {
      error = "line " + std::to_string(number) + " is not understood";
      return false;
    }
  }
  for (const StateEntry& entry : state.entries) {
    if (entry.input.empty() || entry.output.empty()) {
      error = "a file without its input or output";
      return false;
    }
  }
  return true;
}

bool read_state_file(const std::string& path, BatchState& state, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot be read";
    return false;
  }
  std::ostringstream text;
  // An empty file gives empty text, which then fails on the missing first line.
  text << in.rdbuf();
  return parse_state_text(text.str(), state, error);
}

bool source_stamp(const std::string& input, int64_t& size, int64_t& mtime_ns) {
  struct stat info {};
  if (::stat(input.c_str(), &info) != 0) return false;
  size = info.st_size;
  // Seconds are widened before multiplying: 12 s and 5 ns give 12000000005.
  mtime_ns = int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
  return true;
}

// Also false when the source is gone. Contents are not compared, only size and time.
bool source_unchanged(const StateEntry& entry) {
  int64_t size = 0, mtime = 0;
  return source_stamp(entry.input, size, mtime) && size == entry.size && mtime == entry.mtime_ns;
}

// Failed files are tried again along with waiting and interrupted ones. With entries done, failed,
// waiting, the inputs are entries 1 and 2 and index is {1, 2}.
ParseResult resumed_options(const CliOptions& given, const BatchState& state, std::vector<size_t>& index) {
  std::vector<std::string> args = {"corvane-cli"};
  args.insert(args.end(), state.options.begin(), state.options.end());
  if (given.jobs > 0) args.insert(args.end(), {"--jobs", std::to_string(given.jobs)});
  if (given.cores > 0) args.insert(args.end(), {"--cores", std::to_string(given.cores)});
  // Keeps an input whose name starts with a dash from being read as an option.
  args.push_back("--");
  index.clear();
  for (size_t i = 0; i < state.entries.size(); ++i) {
    if (state.entries[i].state == FileState::Done) continue;
    args.push_back(state.entries[i].input);
    index.push_back(i);
  }
  std::vector<const char*> argv;
  // These pointers reach into args, which must not change until parsing is over.
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  std::istringstream no_names;
  ParseResult parsed = parse_cli_options(static_cast<int>(argv.size()), argv.data(), no_names);
  // The resumed batch goes on writing to the file it was read from.
  parsed.options.state_file = given.resume_file;
  return parsed;
}

// Has to run before the new batch first writes its state, since the old part names are known only
// from that file. If it cannot be read, nothing is removed.
void discard_unfinished(const std::string& state_file) {
  BatchState old;
  std::string error;
  if (!read_state_file(state_file, old, error) || old.end == BatchEnd::Ended) return;
  for (const StateEntry& entry : old.entries) {
    // The paths come from a text file, so only names starting with the resume prefix are unlinked.
    if (entry.state != FileState::Done && !entry.part.empty() &&
        file_name_of(entry.part).rfind(".corvane-resume-", 0) == 0) {
      ::unlink(entry.part.c_str());
    }
  }
}

const std::string& StatePlan::part(size_t entry) const {
  // Static because a reference to it is returned.
  static const std::string none;
  return keeper ? keeper->state().entries[index[entry]].part : none;
}

bool StateKeeper::write() {
  const bool written = platform::write_file_atomically(path_, state_text(state_), kStateMode);
  // Told once per keeper, however many later writes fail; the event methods ignore the result and
  // the batch goes on.
  if (!written && !failed_write_told_) {
    failed_write_told_ = true;
    std::fprintf(stderr, "corvane-cli: --state: '%s' cannot be written\n", platform::shown_name(path_).c_str());
  }
  return written;
}

void StateKeeper::began(size_t i) {
  state_.entries[i].state = FileState::Converting;
  write();
}

void StateKeeper::reached(size_t i, int percent, double seconds) {
  // Starts at -1, so even a position of 0 seconds counts as a new fragment and is written.
  if (fragments_seen_.size() < state_.entries.size()) fragments_seen_.resize(state_.entries.size(), -1);
  const int64_t fragment = static_cast<int64_t>(seconds / kFragmentSeconds);
  // Limits writes to one per fragment; a percent that changes within a fragment is not stored.
  if (fragment == fragments_seen_[i]) return;
  fragments_seen_[i] = fragment;
  state_.entries[i].percent = percent;
  write();
}

void StateKeeper::ended(size_t i, int8_t status) {
  StateEntry& entry = state_.entries[i];
  if (status == kFileDone) {
    entry.state = FileState::Done;
    entry.percent = 100;
  } else if (status == kFileFailed) {
    entry.state = FileState::Failed;
  }  // else stopped: still converting, its part kept
  write();
}

void StateKeeper::batch_ended(bool interrupted) {
  // Once ended, discard_unfinished leaves this batch's parts alone.
  state_.end = interrupted ? BatchEnd::Interrupted : BatchEnd::Ended;
  write();
}

// Meant to be called repeatedly with the same record, as its counters are never reset. Ends are
// handled before the next beginning: if current goes from 0 to 3 between calls, files 0, 1 and 2
// are ended, then only 3 begins. A current equal to file_count ends the last file and begins none.
void StateKeeper::follow(const JobRecord& job, const std::vector<size_t>& entries) {
  const int current = job.current_file.load(std::memory_order_acquire);
  // The entries the worker has passed have their status released.
  for (; next_to_end_ < current && next_to_end_ < job.file_count; ++next_to_end_) {
    ended(entries[static_cast<size_t>(next_to_end_)], job.file_status[next_to_end_].load(std::memory_order_acquire));
  }
  if (current != followed_current_) {
    followed_current_ = current;
    if (current >= 0 && current < job.file_count) began(entries[static_cast<size_t>(current)]);
  }
  if (current >= 0 && current < job.file_count) {
    // The further of the two positions counts, so progress shows even if one of them stays at 0.
    const double seconds = std::max(job.video_position.load(), job.audio_position.load());
    reached(entries[static_cast<size_t>(current)], std::max(0, job.percent.load()), seconds);
  }
}

}  // namespace corvane::cli
