#pragma once
// Checks on media files made by the ffmpeg and ffprobe programs, never by the
// code under test. Included by the media test files.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

inline std::string fixture(const std::string& name) { return std::string(CORVANE_FIXTURE_DIR) + "/" + name; }

inline std::string quoted(const std::string& path) { return "'" + path + "'"; }

// Standard output of a shell command.
inline std::string run_command(const std::string& command) {
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char chunk[4096];
    size_t got = 0;
    while ((got = fread(chunk, 1, sizeof chunk, pipe)) > 0) text.append(chunk, got);
    pclose(pipe);
  }
  return text;
}

inline std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

using StreamFields = std::map<std::string, std::string>;

// One map per stream, from ffprobe's key=value output.
inline std::vector<StreamFields> probe_streams(const std::string& path) {
  const std::string out = run_command(
      "ffprobe -v error -show_entries stream=codec_type,codec_name,width,height,channels,sample_rate "
      "-of compact=p=0 " + quoted(path));
  std::vector<StreamFields> streams;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    StreamFields fields;
    std::istringstream parts(line);
    std::string part;
    while (std::getline(parts, part, '|')) {
      const size_t eq = part.find('=');
      if (eq != std::string::npos) fields[part.substr(0, eq)] = part.substr(eq + 1);
    }
    if (!fields.empty()) streams.push_back(fields);
  }
  return streams;
}

inline std::vector<StreamFields> streams_of_type(const std::string& path, const std::string& type) {
  std::vector<StreamFields> found;
  for (const StreamFields& s : probe_streams(path)) {
    if (s.at("codec_type") == type) found.push_back(s);
  }
  return found;
}

// Decoded frames of the first video stream.
inline long video_frame_count(const std::string& path) {
  const std::string out = run_command(
      "ffprobe -v error -select_streams v:0 -count_frames -show_entries stream=nb_read_frames -of csv=p=0 " +
      quoted(path));
  return std::atol(out.c_str());
}

// Decoded samples of the first audio stream.
inline long audio_sample_count(const std::string& path) {
  const std::string out = run_command(
      "ffprobe -v error -select_streams a:0 -show_entries frame=nb_samples -of csv=p=0 " + quoted(path));
  long total = 0;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) total += std::atol(line.c_str());
  return total;
}

// Samples the first audio stream's packets carry, leaving out the encoder's
// priming (packets before time 0).
inline long audio_encoded_samples(const std::string& path) {
  const std::string out = run_command(
      "ffprobe -v error -select_streams a:0 -show_entries packet=pts,duration -of csv=p=0 " + quoted(path));
  long total = 0;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t comma = line.find(',');
    if (comma == std::string::npos || std::atol(line.c_str()) < 0) continue;
    total += std::atol(line.c_str() + comma + 1);
  }
  return total;
}

inline double duration_seconds(const std::string& path) {
  return std::atof(run_command("ffprobe -v error -show_entries format=duration -of csv=p=0 " + quoted(path)).c_str());
}

// Start time of a stream ("v:0", "a:0") or, with none given, of the file.
inline double start_seconds(const std::string& path, const std::string& stream = "") {
  const std::string entries = stream.empty() ? "format=start_time" : "stream=start_time -select_streams " + stream;
  return std::atof(run_command("ffprobe -v error -show_entries " + entries + " -of csv=p=0 " + quoted(path)).c_str());
}

// Display rotation of the first video stream as ffprobe reports it ("" when none).
inline std::string video_rotation(const std::string& path) {
  return trimmed(run_command("ffprobe -v error -select_streams v:0 -show_entries stream_side_data=rotation "
                             "-of csv=p=0 " + quoted(path)));
}

// What the ffmpeg program reports while decoding the whole file; empty when clean.
inline std::string decode_errors(const std::string& path) {
  return trimmed(run_command("ffmpeg -nostdin -v error -i " + quoted(path) + " -f null - 2>&1"));
}

// Luma plane of the first picture, one byte per pixel.
inline std::vector<unsigned char> first_picture_luma(const std::string& path) {
  const std::string out = run_command("ffmpeg -nostdin -v error -i " + quoted(path) +
                                      " -frames:v 1 -f rawvideo -pix_fmt gray -");
  return std::vector<unsigned char>(out.begin(), out.end());
}

// A fresh folder for one test's outputs.
inline std::filesystem::path scratch_folder(const std::string& name) {
  const auto folder = std::filesystem::temp_directory_path() / ("corvane-engine-" + name + "-" +
                                                                std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace
