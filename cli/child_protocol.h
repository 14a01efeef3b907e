#pragma once
// The lines corvane-cli's children write into their pipe, and how the parent
// reads them back: both ends of each line in one place.
//
// A side-by-side batch's worker takes "file" lines from the parent, one a
// file, each holding the command line to convert it with; it writes
// "progress N" while it converts,
// then for its file what its output left out or cut, the name the output
// took, why it failed and how many seconds of media it holds; any other line
// it writes (FFmpeg's log) is a message for the terminal; last "end N", N
// the exit status the file's conversion would have had as a program. The probe process writes one line per input.
// Names and reasons may hold a line end or a tab: they go as hex digits, two
// a byte, except a conversion's reason, whose line ends become spaces.
#include <string>
#include <vector>

#include "cli/probe_ahead.h"

namespace corvane::cli {

// Writer: a conversion child's lines (without the line end).
std::string child_progress_line(int percent);
std::string child_output_line(const std::string& output);
std::string child_failure_line(const std::string& reason);
std::string child_media_line(double seconds);
std::string child_note_line(const std::string& note);
std::string child_end_line(int exit_status);

// Reader: what a conversion child's lines said.
struct ChildReport {
  int percent = 0;
  std::string output;  // the name the output took
  std::string reason;  // why it failed
  double media_seconds = 0;
  std::vector<std::string> notes;  // what the output left out or cut, a line each
  bool ended = false;              // the "end" line came
  int exit_status = 0;             // what it said
};

// Takes line into report; false when it is none of the lines above.
bool take_child_line(const std::string& line, ChildReport& report);

// The parent's line giving a worker its next file: the command line, each
// argument as hex; and the worker's reading of it (false for any other line).
std::string worker_file_line(const std::vector<std::string>& args);
bool take_worker_file_line(const std::string& line, std::vector<std::string>& args);

// Writer: the probe process's line for input index (with its line end).
std::string probe_result_line(size_t index, const ProbedInput& probed);

// Reader: the line's input into results, marked in probed; a line that is
// not one, or names no input of results, is left out.
void take_probe_result_line(const std::string& line, std::vector<ProbedInput>& results, std::vector<char>& probed);

// Text as hex digits and back; from_hex stops at the first pair that is not hex.
std::string to_hex(const std::string& bytes);
std::string from_hex(const std::string& hex);

}  // namespace corvane::cli
