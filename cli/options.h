#pragma once
// The command line of corvane-cli, parsed into a plain struct.
#include <iosfwd>
#include <string>
#include <vector>

#include "presets/output_presets.h"

namespace corvane::cli {

struct CliOptions {
  // Targets as the Job record takes them; 0 keeps the source's value.
  bool keep_source_size = true;
  int video_width = 0;
  int video_height = 0;
  int video_bit_rate = 0;  // bits per second
  double frame_rate = 0;
  // The window's defaults: its first sample-rate and audio quality entries.
  int audio_sample_rate = presets::default_sample_rate();
  int audio_bit_rate = presets::default_audio_bit_rate();  // bits per second
  bool all_tracks = false;     // every sound track and the text subtitles
  bool keep_file_date = true;  // the output dated like its input

  // Inputs whose output from an earlier run holds them at these targets are left out.
  bool skip_done = false;

  bool probe_only = false;
  bool verbose = false;
  bool json = false;  // --probe and progress as one JSON object per line
  bool show_help = false;
  bool show_version = false;
  int jobs = 0;  // conversions side by side; 0 chooses from the processor count
  int cores = 0;  // processors a conversion plans its threads for; 0: all
  std::string exact_output;  // --to: the one input goes exactly here
  bool progress_lines = false;  // "progress N" lines on standard output instead of the display
  // A child of a side-by-side batch: progress lines, a planned output name
  // that moves on to the next free "(n)" when taken meanwhile, and an end at
  // once when the parent goes.
  bool as_child = false;
  // From a parent that has probed the one input (--probed-duration): its
  // duration; the input is not probed again. Negative: not given.
  double probed_duration = -1;
  int file_number = 0;  // a child's file in its parent's batch (from 1), its name in top and ps; 0: none
  std::string output_folder;
  std::vector<std::string> inputs;
  // The target options (--size ... --audio-bitrate, --all-tracks, --no-keep-date) as given, for conversions
  // handed to other processes.
  std::vector<std::string> target_args;
};

struct ParseResult {
  CliOptions options;
  std::string error;  // empty when the command line is usable
};

// An input named "-" stands for the names read from names_in, one per line
// (blank lines skipped), or ended by NUL bytes with --null; it is read only
// then, after the whole command line.
ParseResult parse_cli_options(int argc, const char* const* argv, std::istream& names_in);

// The --help text.
std::string usage_text();

}  // namespace corvane::cli
