/*
 * Turns argv, and names from a stream when "-" is given, into a CliOptions or the text of the
 * first error met. The loop in parse_cli_options sets the plain flags itself; a name that
 * takes_value accepts goes with its value to apply_valued, which checks the text with the small
 * parsers and fills the field. The stream is read after the loop, because --null may stand behind
 * the "-", and the checks that involve several options come last. The lists and the file limit in
 * usage_text come from the same presets and constant that the parsing checks against.
 */
#include "cli/options.h"

#include <charconv>
#include <climits>
#include <cstdlib>
#include <istream>
#include <optional>

#include "engine/run/job_record.h"
#include "platform/integer_text.h"
#include "presets/output_presets.h"

namespace corvane::cli {
namespace {

constexpr int kMaxPictureSide = 16384;
constexpr int kMaxJobs = 64;
constexpr int kMaxCores = 1024;

// Digits only, and nothing after them.
std::optional<long> whole_number(const std::string& text) {
  return platform::parse_integer<long>(text, platform::kWholeNumber);
}

// A number as the usage and error texts write it: 8, 23.975, 44100.
template <typename Number>
std::string number_text(Number number) {
  char text[32];
  // to_chars writes no ending NUL, so the string is cut at the pointer it returns. For a double it
  // picks the shortest text that reads back as the same value: 23.975, not 23.975000.
  return std::string(text, std::to_chars(text, text + sizeof text, number).ptr);
}

// A count with its thousands grouped: 9,999.
std::string grouped(int count) {
  std::string text = std::to_string(count);
  // Works from the right, so a comma put in never shifts the places still to come: 1234567 gets
  // one at 4, then one at 1, giving 1,234,567. The test at > 3 keeps a comma from the front of
  // 999.
  for (size_t at = text.size(); at > 3; at -= 3) text.insert(at - 3, ",");
  return text;
}

// "8, 10, 15" with the given separator before the last number ("8, 10 or 15").
template <typename Number>
std::string listed(const std::vector<Number>& numbers, const char* last_separator = ", ") {
  std::string text;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    // The separator goes before a number, so one number alone has none. With " or ", three numbers
    // get ", " and then " or "; two get just " or ".
    if (i > 0) text += i + 1 == numbers.size() ? last_separator : ", ";
    text += number_text(numbers[i]);
  }
  return text;
}

// A positive rate in kbps (a fraction is allowed) as bits per second that fits 32 bits.
std::optional<int> kbps_to_bits(const std::string& text) {
  // strtod would also take leading blanks, a sign, "inf" or "nan"; asking for a digit or a point
  // first keeps these out. A lone "." passes here, but strtod then converts nothing and the end
  // test refuses it.
  if (text.empty() || ((text[0] < '0' || text[0] > '9') && text[0] != '.')) return std::nullopt;
  char* end = nullptr;
  const double kbps = std::strtod(text.c_str(), &end);
  // The range is tested on the double, since casting one that does not fit an int is undefined.
  // 3000000 kbps would be 3000000000 bits, above INT_MAX, and is refused; 0.0005 kbps is under one
  // bit and is refused too. 128.5 gives 128500.
  if (*end != '\0' || !(kbps * 1000 >= 1) || kbps * 1000 > INT_MAX) return std::nullopt;
  return static_cast<int>(kbps * 1000);
}

bool parse_size(const std::string& text, CliOptions& options) {
  if (text == "source") {
    options.keep_source_size = true;
    // Clears the sides that an earlier --size may have set, so the last one given wins.
    options.video_width = options.video_height = 0;
    return true;
  }
  // The first x divides the text: 1280x720 gives 1280 and 720. In 1280x720x2 the second part is
  // "720x2", which is not digits only, so the size is refused.
  const size_t cut = text.find('x');
  if (cut == std::string::npos) return false;
  const auto width = whole_number(text.substr(0, cut));
  const auto height = whole_number(text.substr(cut + 1));
  // The limits are checked while the sides are still long, before they are narrowed to int. A
  // refused size leaves the options as they were.
  if (!width || !height || *width < 1 || *height < 1 || *width > kMaxPictureSide ||
      *height > kMaxPictureSide)
    return false;
  options.keep_source_size = false;
  options.video_width = static_cast<int>(*width);
  options.video_height = static_cast<int>(*height);
  return true;
}

bool parse_frame_rate(const std::string& text, double& rate) {
  if (text == "source") {
    // 0 is the value CliOptions uses for keeping the source's rate.
    rate = 0;
    return true;
  }
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // strtod stops at the first character it cannot use, so text such as "25fps" is caught here.
  if (*end != '\0') return false;
  for (double entry : presets::frame_rate_values()) {
    // An exact comparison: a rate between two entries is refused, not rounded to the nearest.
    // Spelling does not matter, so 8.0 and 8 are the same value.
    if (value == entry) {
      rate = entry;
      return true;
    }
  }
  return false;
}

bool parse_sample_rate(const std::string& text, int& rate) {
  const auto value = whole_number(text);
  // Unlike the frame rate, "source" is no choice here; it is not a whole number and fails at this
  // point.
  if (!value) return false;
  for (int entry : presets::sample_rate_values()) {
    if (*value == entry) {
      rate = entry;
      return true;
    }
  }
  return false;
}

// A count from 1 to most into count; otherwise the error, naming the option.
std::string parse_count(const std::string& name, const std::string& value, int most, const char* what, int& count) {
  const auto number = whole_number(value);
  // Refusing 0 keeps it free to mean "not given" in the fields this fills: --jobs 0 is an error,
  // while an absent --jobs leaves 0. On an error count is not touched.
  if (!number || *number < 1 || *number > most) {
    return name + ": '" + value + "' is not a number of " + what + " from 1 to " + std::to_string(most);
  }
  count = static_cast<int>(*number);
  return {};
}

// Applies one option that takes a value; the error names the option.
std::string apply_valued(const std::string& name, const std::string& value, CliOptions& options) {
  // The branches end in two ways. Those that return at once, such as --jobs and --to, leave no
  // trace in target_args; those that run on to the end of the chain are recorded there.
  if (name == "-o") {
    if (value.empty()) return "-o needs a folder";
    options.output_folder = value;
  } else if (name == "--size") {
    if (!parse_size(value, options))
      return "--size: '" + value + "' is not WxH (e.g. 1280x720, each side 1 to " + std::to_string(kMaxPictureSide) +
             ") or 'source'";
  } else if (name == "--video-bitrate") {
    if (value == "source") {
      // 0 keeps the source's bit rate. kbps_to_bits never yields 0, so the two cases cannot be
      // confused.
      options.video_bit_rate = 0;
    } else if (auto bits = kbps_to_bits(value)) {
      options.video_bit_rate = *bits;
    } else {
      return "--video-bitrate: '" + value + "' is not a positive number of kbps or 'source'";
    }
  } else if (name == "--fps") {
    if (!parse_frame_rate(value, options.frame_rate))
      return "--fps: '" + value + "' is not one of " + listed(presets::frame_rate_values()) + " or 'source'";
  } else if (name == "--sample-rate") {
    if (!parse_sample_rate(value, options.audio_sample_rate))
      return "--sample-rate: '" + value + "' is not one of " + listed(presets::sample_rate_values());
  } else if (name == "--audio-bitrate") {
    if (auto bits = kbps_to_bits(value)) {
      options.audio_bit_rate = *bits;
    } else {
      return "--audio-bitrate: '" + value + "' is not a positive number of kbps";
    }
  } else if (name == "--jobs") {
    return parse_count(name, value, kMaxJobs, "conversions", options.jobs);
  } else if (name == "--cores") {
    return parse_count(name, value, kMaxCores, "processors", options.cores);
  } else if (name == "--file-number") {
    return parse_count(name, value, kMaxJobFiles, "files", options.file_number);
  } else if (name == "--probed-duration") {
    char* end = nullptr;
    const double seconds = std::strtod(value.c_str(), &end);
    // Empty text needs its own test, because strtod then leaves end on the closing NUL as if all
    // had been read. The negated comparison turns away NaN as well as negative numbers; 0 is
    // accepted.
    if (value.empty() || *end != '\0' || !(seconds >= 0)) return "--probed-duration: '" + value + "' is not a duration";
    options.probed_duration = seconds;
    return {};
  } else if (name == "--to") {
    if (value.empty()) return "--to needs a file name";
    options.exact_output = value;
    return {};
  }
  // Name and value are stored as two items however they were written, so --fps=25 becomes "--fps",
  // "25". A repeated option is stored again in order, and a later parse of the list ends with the
  // same last value. -o also gets this far but is no target option, hence the test.
  if (name != "-o") options.target_args.insert(options.target_args.end(), {name, value});
  return {};
}

// The names on names_in: one per line (a line's carriage return is not part of
// its name, blank lines are skipped), or with null each ended by a NUL byte, as
// find -print0 writes them. A NUL byte in a line is an error: such a list is
// not one a line.
std::string read_names(std::istream& names_in, bool null, std::vector<std::string>& names) {
  for (std::string item; std::getline(names_in, item, null ? '\0' : '\n');) {
    // With --null, getline has already used up the NUL bytes as separators, so the test applies to
    // lines only.
    if (!null && item.find('\0') != std::string::npos)
      return "standard input holds a NUL byte: give the names one a line, or add --null for names ended by NUL "
             "bytes (find -print0)";
    // One carriage return is dropped, before the test for emptiness, so a line holding nothing
    // else counts as blank. With --null it stays, as it may belong to the name.
    if (!null && !item.empty() && item.back() == '\r') item.pop_back();
    if (!item.empty()) names.push_back(item);
  }
  return {};
}

// Must agree with the branches of apply_valued. A name handled there but absent here is reported
// as unknown; one listed here without a branch there would be accepted, set nothing and still land
// in target_args.
bool takes_value(const std::string& name) {
  return name == "-o" || name == "--size" || name == "--video-bitrate" || name == "--fps" ||
         name == "--sample-rate" || name == "--audio-bitrate" || name == "--jobs" || name == "--cores" ||
         name == "--probed-duration" || name == "--file-number" || name == "--to";
}

}  // namespace

ParseResult parse_cli_options(int argc, const char* const* argv, std::istream& names_in) {
  ParseResult result;
  CliOptions& options = result.options;
  bool only_files = false;
  bool null = false;
  // Where the names read from standard input go among the inputs, once the
  // whole command line (with --null) is known.
  std::optional<size_t> names_at;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-" && !only_files) {
      // The first "-" fixes the place; a further one adds nothing, as the stream is read once. For
      // "a - b" the place is 1, so the names end up between a and b.
      if (!names_at) names_at = options.inputs.size();
      continue;
    }
    // An empty argument counts as an input too, and the test for it guards arg[0].
    if (only_files || arg.empty() || arg[0] != '-') {
      options.inputs.push_back(arg);
      continue;
    }
    if (arg == "--") {
      only_files = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      options.show_help = true;
      // Returns before the closing checks, so help needs neither an input nor a folder. Arguments
      // behind it are not looked at, but an error in front of it has already ended the parse.
      return result;
    }
    if (arg == "--version" || arg == "-V") {
      options.show_version = true;
      return result;
    }
    if (arg == "--probe") {
      options.probe_only = true;
      continue;
    }
    if (arg == "--verbose") {
      options.verbose = true;
      continue;
    }
    if (arg == "--progress-lines") {
      options.progress_lines = true;
      continue;
    }
    if (arg == "--as-child") {
      options.as_child = options.progress_lines = true;
      continue;
    }
    if (arg == "--skip-done") {
      options.skip_done = true;
      continue;
    }
    if (arg == "--json") {
      options.json = true;
      continue;
    }
    if (arg == "--null" || arg == "-0") {
      null = true;
      continue;
    }
    // The conditional picks the field to assign: --all-tracks sets all_tracks to true,
    // --no-keep-date sets keep_file_date to false. Both shape the output, so they are recorded for
    // other processes too.
    if (arg == "--all-tracks" || arg == "--no-keep-date") {
      (arg == "--all-tracks" ? options.all_tracks : options.keep_file_date) = arg == "--all-tracks";
      options.target_args.push_back(arg);
      continue;
    }
    // "--name value", "--name=value", "-o FOLDER" or "-oFOLDER".
    std::string name = arg;
    std::optional<std::string> value;
    if (arg.rfind("--", 0) == 0) {
      const size_t eq = arg.find('=');
      // Cuts at the first =, so a value may hold more of them: --to=a=b.mp4 gives "a=b.mp4".
      if (eq != std::string::npos) {
        name = arg.substr(0, eq);
        value = arg.substr(eq + 1);
      }
    } else if (arg.size() > 2 && arg.rfind("-o", 0) == 0) {
      name = "-o";
      value = arg.substr(2);
    }
    // The flags above match whole arguments, so --json=1 arrives here with the name --json and is
    // refused; the message shows the argument as typed.
    if (!takes_value(name)) {
      result.error = "unknown option '" + arg + "'";
      return result;
    }
    // An empty value after = is still a value: "--to=" does not take the next argument and is left
    // to apply_valued to refuse.
    if (!value) {
      if (i + 1 >= argc) {
        result.error = name + " needs a value";
        return result;
      }
      // Moves i on, so the loop does not see the value again as an input or option. It is taken
      // even when it starts with a dash.
      value = argv[++i];
    }
    result.error = apply_valued(name, *value, options);
    if (!result.error.empty()) return result;
  }
  if (names_at) {
    std::vector<std::string> names;
    result.error = read_names(names_in, null, names);
    if (!result.error.empty()) return result;
    // The place is still valid, since inputs has only grown since it was noted.
    options.inputs.insert(options.inputs.begin() + static_cast<std::ptrdiff_t>(*names_at), names.begin(), names.end());
  }
  if (options.inputs.empty()) {
    result.error = names_at ? "no file names on standard input" : "no input FILE given";
  } else if (options.inputs.size() > static_cast<size_t>(kMaxJobFiles)) {
    // Counted after the names from standard input have joined, so both sources share one limit.
    result.error = "too many input files: " + std::to_string(options.inputs.size()) + " (at most " +
                   grouped(kMaxJobFiles) + " in one run)";
  } else if (!options.exact_output.empty() && options.inputs.size() != 1) {
    result.error = "--to takes exactly one input FILE";
  } else if (!options.probe_only && options.output_folder.empty() && options.exact_output.empty()) {
    result.error = "-o FOLDER is missing (the folder for the converted files)";
  }
  return result;
}

std::string usage_text() {
  // Neighbouring literals are joined before any + is applied, so each + has a std::string on one
  // side; keep that when adding lines, as two bare literals cannot be added.
  return "usage: corvane-cli [options] -o FOLDER FILE...\n"
         "       corvane-cli [options] --to OUTPUT FILE\n"
         "       corvane-cli --probe [--json] FILE...\n"
         "Converts each FILE into FOLDER/<base name>.mp4 (H.264 video, AAC stereo audio);\n"
         "an existing file is never overwritten: \"(0)\", \"(1)\", ... is added to the name.\n"
         "\n"
         "  -o FOLDER                    existing folder for the converted files\n"
         "  --size WxH|source            picture size (default source, i.e. keep the source size)\n"
         "  --video-bitrate KBPS|source  video bit rate (default source)\n"
         "  --fps RATE|source            one of " + listed(presets::frame_rate_values()) + "\n"
         "                               (default source)\n"
         "  --sample-rate HZ             " + listed(presets::sample_rate_values(), " or ") + " (default " +
         number_text(presets::default_sample_rate()) + ")\n"
         "  --audio-bitrate KBPS         audio bit rate (default " +
         number_text(presets::default_audio_bit_rate() / 1000.0) + ")\n"
         "  --all-tracks                 keep every sound track (each AAC stereo, the main one\n"
         "                               first) and the text subtitles (as mov_text); picture\n"
         "                               subtitles (PGS, DVB, DVD) are left out\n"
         "  --no-keep-date               date the output now, not like its input\n"
         "  --skip-done                  leave out a FILE whose output from an earlier run (in\n"
         "                               FOLDER, or OUTPUT) is whole and was made from this\n"
         "                               FILE as it is now, at these settings (a changed FILE or\n"
         "                               other settings convert again, under a new name)\n"
         "  --probe                      print for each file what the file list would show (path,\n"
         "                               extension, duration HH:MM:SS.mmm, size, bit rate, frame\n"
         "                               rate, profile) and convert nothing\n"
         "  --jobs N                     convert up to N files at once (default: one per\n"
         "                               processor, up to 16)\n"
         "  --cores N                    plan each conversion's threads for N processors (at\n"
         "                               most this machine's; default: all; side by side, each\n"
         "                               file its share)\n"
         "  --to OUTPUT                  convert the one input FILE into exactly OUTPUT\n"
         "                               (instead of -o; it must not exist yet)\n"
         "  --progress-lines             print \"progress N\" lines (percent of the current file)\n"
         "                               on standard output instead of the progress display\n"
         "  --json                       --probe prints one JSON object per file (with the sound's\n"
         "                               sample rate and channels, the sound tracks, subtitles\n"
         "                               and the number of chapters); progress goes to standard\n"
         "                               error as one JSON object per line\n"
         "  -0, --null                   the names read from standard input (FILE -) end with\n"
         "                               a NUL byte, not a line end (as find -print0 ends them)\n"
         "  --verbose                    let FFmpeg's log through (otherwise errors only)\n"
         "  -h, --help                   this text\n"
         "  -V, --version                the program's and FFmpeg's versions\n"
         "\n"
         "A FILE named - stands for the names read from standard input, one per line (or\n"
         "each ended by a NUL byte with --null); -- ends the options (for a file whose name\n"
         "starts with -). One run takes at most " +
         grouped(kMaxJobFiles) + " files.\n"
         "\n"
         "Exit status: 0 every file converted, 1 a file failed or was refused, 2 usage error,\n"
         "130 interrupted (Ctrl-C, SIGTERM or SIGHUP end the current file cleanly, as a\n"
         "shorter MP4; a second one quits at once).\n";
}

}  // namespace corvane::cli
