/*
 * Builds the text lines that pass between a batch's parent and its child processes, and reads them
 * back. A conversion child's line begins with a head word, by which the reader picks the field to
 * fill, so both ends must change together. Free text, apart from a failure's reason, goes through
 * to_hex and from_hex, which leaves tabs and line ends free to separate fields and lines. The
 * readers hand results back through reference parameters and keep no state between calls.
 */
#include "cli/child_protocol.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <utility>

namespace corvane::cli {
namespace {

constexpr char kProgress[] = "progress ";
constexpr char kOutput[] = "output-hex ";
constexpr char kFailed[] = "failed ";
constexpr char kMedia[] = "media ";
constexpr char kNote[] = "note-hex ";
constexpr char kEnd[] = "end ";
constexpr char kFile[] = "file";

bool starts_with(const std::string& line, const char* head, std::string& rest) {
  const size_t length = std::strlen(head);
  if (line.compare(0, length, head) != 0) return false;
  rest = line.substr(length);
  return true;
}

}  // namespace

std::string child_progress_line(int percent) { return kProgress + std::to_string(percent); }

std::string child_output_line(const std::string& output) { return kOutput + to_hex(output); }

std::string child_failure_line(const std::string& reason) {
  std::string line = kFailed + reason;
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return line;
}

std::string child_media_line(double seconds) {
  char line[64];
  std::snprintf(line, sizeof line, "%s%.3f", kMedia, seconds);
  return line;
}

std::string child_note_line(const std::string& note) { return kNote + to_hex(note); }

std::string child_end_line(int exit_status) { return kEnd + std::to_string(exit_status); }

std::string worker_file_line(const std::vector<std::string>& args) {
  std::string line = kFile;
  // The tab comes before each argument, so {"-o", ""} gives "file", a tab, "2d6f" and a last tab,
  // after which the reader finds the empty argument.
  for (const std::string& arg : args) line += '\t' + to_hex(arg);
  return line;
}

bool take_worker_file_line(const std::string& line, std::vector<std::string>& args) {
  const size_t head = sizeof kFile - 1;
  // The size is tested before line[head] is read. A bare "file" is refused, so an empty argument
  // list does not come back.
  if (line.compare(0, head, kFile) != 0 || line.size() <= head || line[head] != '\t') return false;
  // Tab-separated, so that an empty argument keeps its place.
  args.clear();
  for (size_t start = head + 1;;) {
    const size_t tab = line.find('\t', start);
    args.push_back(from_hex(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start)));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return true;
}

// A later line of the same kind replaces the earlier value, while notes add up. Digits that cannot
// be read count as 0, and an unknown line leaves report unchanged.
bool take_child_line(const std::string& line, ChildReport& report) {
  std::string rest;
  if (starts_with(line, kProgress, rest)) {
    report.percent = std::atoi(rest.c_str());
  } else if (starts_with(line, kOutput, rest)) {
    report.output = from_hex(rest);
  } else if (starts_with(line, kFailed, rest)) {
    report.reason = rest;
  } else if (starts_with(line, kMedia, rest)) {
    report.media_seconds = std::atof(rest.c_str());
  } else if (starts_with(line, kNote, rest)) {
    report.notes.push_back(from_hex(rest));
  } else if (starts_with(line, kEnd, rest)) {
    report.ended = true;
    report.exit_status = std::atoi(rest.c_str());
  } else {
    return false;
  }
  return true;
}

// Index, duration, picture subtitles, the picture's width, height and frame
// count, then the codecs, the undecodable tracks and the reason as hex,
// separated by tabs.
std::string probe_result_line(size_t index, const ProbedInput& probed) {
  char head[128];
  std::snprintf(head, sizeof head, "%zu\t%.6f\t%d\t%d\t%d\t%lld\t", index, probed.duration_seconds,
                probed.picture_subtitles, probed.picture.width, probed.picture.height,
                static_cast<long long>(probed.picture.frames));
  return head + to_hex(probed.picture_subtitle_codecs) + '\t' + to_hex(probed.undecodable_main) + '\t' +
         to_hex(probed.undecodable_all) + '\t' + to_hex(probed.reason) + '\n';
}

void take_probe_result_line(const std::string& line, std::vector<ProbedInput>& results, std::vector<char>& probed) {
  std::istringstream in(line);
  size_t index = 0;
  ProbedInput result;
  std::string codecs, undecodable_main, undecodable_all, reason;
  // Reading goes into a local result, so a bad number or index leaves results and probed
  // untouched. probed must be at least as long as results, as only the latter is measured.
  if (!(in >> index >> result.duration_seconds >> result.picture_subtitles >> result.picture.width >>
        result.picture.height >> result.picture.frames) ||
      index >= results.size())
    return;
  // Extraction stops before the tab that follows the frame count. Left there, it would make codecs
  // empty and move each text one field along.
  in.ignore(1);
  std::getline(in, codecs, '\t');
  std::getline(in, undecodable_main, '\t');
  std::getline(in, undecodable_all, '\t');
  std::getline(in, reason);
  result.picture_subtitle_codecs = from_hex(codecs);
  result.undecodable_main = from_hex(undecodable_main);
  result.undecodable_all = from_hex(undecodable_all);
  result.reason = from_hex(reason);
  results[index] = std::move(result);
  probed[index] = 1;
}

std::string to_hex(const std::string& bytes) {
  std::string hex;
  char pair[3];
  // Where char is signed, byte e9 would widen to a negative number and its first two digits would
  // be ff; unsigned char prevents that.
  for (const unsigned char c : bytes) {
    std::snprintf(pair, sizeof pair, "%02x", c);
    hex += pair;
  }
  return hex;
}

std::string from_hex(const std::string& hex) {
  std::string bytes;
  // An odd digit at the end is dropped: "4a6" gives the single byte 4a. Testing i + 1 also avoids
  // size() - 1, which would wrap on an empty text.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    if (!std::isxdigit(static_cast<unsigned char>(hex[i])) || !std::isxdigit(static_cast<unsigned char>(hex[i + 1])))
      break;
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

}  // namespace corvane::cli
