/*
 * Answers questions about a media file by running ffprobe or ffmpeg through run_program() and
 * parsing the text they print. Single values and per-frame lists go through probe_value(), while
 * stream tables start at probe_streams(), which the type, codec and field lookups then filter. The
 * flash, beep, decoding and picture checks have ffmpeg decode the file and read its output
 * instead. No state is kept, so each call starts the program afresh.
 */
#include "media_probe.h"

#include <cstdlib>
#include <set>
#include <sstream>

#include "run_program.h"

namespace corvane::test {

// Only the end is cut: line ends inside the text stay, and the callers that read one value per
// line split on them.
std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

// The selection goes before the output format and the path. Only standard output is returned, so a
// run that printed nothing there gives an empty string whatever its exit status.
std::string probe_value(const std::vector<std::string>& selection, const std::string& path) {
  std::vector<std::string> args = {"-v", "error"};
  args.insert(args.end(), selection.begin(), selection.end());
  args.insert(args.end(), {"-of", "csv=p=0", path});
  return trimmed(run_program("ffprobe", args).out);
}

// The compact form prints one line per stream with fields parted by bars, such as
// "codec_name=h264|codec_type=video|width=320". Each part is split at its first equals sign, so a
// value may hold further ones.
std::vector<StreamFields> probe_streams(const std::string& path) {
  const std::string out =
      run_program("ffprobe", {"-v", "error", "-show_entries",
                              "stream=codec_type,codec_name,width,height,channels,sample_rate", "-of",
                              "compact=p=0", path})
          .out;
  std::vector<StreamFields> streams;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    StreamFields fields;
    std::istringstream parts(line);
    for (std::string part; std::getline(parts, part, '|');) {
      const size_t eq = part.find('=');
      if (eq != std::string::npos) fields[part.substr(0, eq)] = part.substr(eq + 1);
    }
    // A blank line gives no fields and must not count as a stream.
    if (!fields.empty()) streams.push_back(fields);
  }
  return streams;
}

std::vector<StreamFields> streams_of_type(const std::string& path, const std::string& type) {
  std::vector<StreamFields> found;
  for (const StreamFields& s : probe_streams(path)) {
    const auto kind = s.find("codec_type");
    if (kind != s.end() && kind->second == type) found.push_back(s);
  }
  return found;
}

std::vector<std::string> stream_codecs(const std::string& path, const std::string& type) {
  std::vector<std::string> codecs;
  for (const StreamFields& s : type.empty() ? probe_streams(path) : streams_of_type(path, type)) {
    const auto name = s.find("codec_name");
    // A stream without a codec name still takes a place in the list, so its size stays the number
    // of streams.
    codecs.push_back(name == s.end() ? "" : name->second);
  }
  return codecs;
}

StreamFields media_fields(const std::string& path) {
  StreamFields fields;
  std::set<std::string> seen;
  for (const StreamFields& stream : probe_streams(path)) {
    const auto type = stream.find("codec_type");
    if (type == stream.end() || (type->second != "video" && type->second != "audio")) continue;
    // insert() reports false for a type already seen, so a second audio track cannot mix its
    // fields with the first one's.
    if (!seen.insert(type->second).second) continue;  // the first stream of each type only
    for (const auto& [key, value] : stream) {
      // For a first video stream 320 wide, "width" is stored as "video.width" with the value
      // "320".
      if (key != "codec_type") fields.emplace(type->second + "." + key, value);
    }
  }
  return fields;
}

long video_frame_count(const std::string& path) {
  const ProgramResult result =
      run_program("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                              "stream=nb_read_frames", "-of", "csv=p=0", path});
  // The exit status tells a failed run from a count of zero; atol() stops at the line end after
  // the number.
  return result.exit_code == 0 ? std::atol(result.out.c_str()) : -1;
}

// ffprobe prints one sample count per decoded frame, and the lines are added up: three frames of
// 1024 give 3072. No output gives 0.
long audio_sample_count(const std::string& path) {
  std::istringstream lines(probe_value({"-select_streams", "a:0", "-show_entries", "frame=nb_samples"}, path));
  long total = 0;
  for (std::string line; std::getline(lines, line);) total += std::atol(line.c_str());
  return total;
}

// Each line is "pts,duration" in ticks of the stream's time base, so the sum is in samples when
// that base is one over the sample rate. A packet "-1024,1024" is skipped, while "0,1024" adds
// 1024.
long audio_encoded_samples(const std::string& path) {
  std::istringstream lines(probe_value({"-select_streams", "a:0", "-show_entries", "packet=pts,duration"}, path));
  long total = 0;
  for (std::string line; std::getline(lines, line);) {
    const size_t comma = line.find(',');
    if (comma == std::string::npos || std::atol(line.c_str()) < 0) continue;
    total += std::atol(line.c_str() + comma + 1);
  }
  return total;
}

double duration_seconds(const std::string& path) {
  const std::string text = probe_value({"-show_entries", "format=duration"}, path);
  char* end = nullptr;
  const double seconds = std::strtod(text.c_str(), &end);
  // strtod() leaves end at the start when the text holds no number, which tells an unreadable
  // duration from a real 0.
  return end == text.c_str() ? -1 : seconds;
}

// Text without a number, as from a file that cannot be read, comes back as 0.
double start_seconds(const std::string& path, const std::string& stream) {
  const std::vector<std::string> selection =
      stream.empty() ? std::vector<std::string>{"-show_entries", "format=start_time"}
                     : std::vector<std::string>{"-select_streams", stream, "-show_entries", "stream=start_time"};
  return std::atof(probe_value(selection, path).c_str());
}

std::string video_rotation(const std::string& path) {
  return probe_value({"-select_streams", "v:0", "-show_entries", "stream_side_data=rotation"}, path);
}

std::string decode_errors(const std::string& path) {
  const ProgramResult result = run_program("ffmpeg", {"-nostdin", "-v", "error", "-i", path, "-f", "null", "-"});
  const std::string text = trimmed(result.out + result.err);
  // A failure that printed nothing still gets a text, because callers take an empty string to mean
  // that decoding went well.
  if (text.empty() && result.exit_code != 0) return "ffmpeg ended with " + std::to_string(result.exit_code);
  return text;
}

// The filter prints a picture's time on one line and its average luma on a later one, so the time
// is carried over until the value arrives. With after at 2, a bright picture at 1.5 is passed over
// and one at 2.0 is returned.
double flash_seconds(const std::string& path, double after) {
  std::istringstream lines(
      run_program("ffmpeg", {"-nostdin", "-v", "error", "-i", path, "-an", "-vf",
                             "signalstats,metadata=mode=print:key=lavfi.signalstats.YAVG:file=-", "-f", "null", "-"})
          .out);
  std::string line;
  double time = -1;
  while (std::getline(lines, line)) {
    const size_t at = line.find("pts_time:");
    if (at != std::string::npos) time = std::atof(line.c_str() + at + 9);
    const size_t value = line.find("YAVG=");
    // 128 is about the middle of the 8-bit luma range; the offsets 9 and 5 skip the labels
    // "pts_time:" and "YAVG=".
    if (value != std::string::npos && std::atof(line.c_str() + value + 5) > 128 && time >= after) return time;
  }
  return -1;
}

// silencedetect reports through ffmpeg's log on standard error at the info level, so this run
// leaves out the "-v error" the others pass. Sound below -30 dB for at least 0.1 seconds counts as
// silence.
double beep_seconds(const std::string& path, double after) {
  const std::string out =
      run_program("ffmpeg", {"-nostdin", "-i", path, "-vn", "-af", "silencedetect=noise=-30dB:d=0.1", "-f", "null", "-"})
          .err;
  for (size_t at = out.find("silence_end: "); at != std::string::npos; at = out.find("silence_end: ", at + 1)) {
    // 13 is the length of "silence_end: ", so the number starts right behind it.
    const double end = std::atof(out.c_str() + at + 13);
    if (end >= after) return end;
  }
  return -1;
}

// Raw gray video has no header or row padding: a 320x240 picture gives 76800 bytes, row after row.
// The result is empty when nothing was decoded.
std::vector<unsigned char> first_picture_luma(const std::string& path) {
  const std::string out =
      run_program("ffmpeg", {"-nostdin", "-v", "error", "-i", path, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt",
                             "gray", "-"})
          .out;
  return std::vector<unsigned char>(out.begin(), out.end());
}

}  // namespace corvane::test
