/*
 * Drives ffmpeg and ffprobe to make a clip whose pictures carry their number as brightness, then
 * to read an output back. The key times are parsed from text that video_packets() fetched earlier,
 * so one probe can serve both. Only the clip maker checks an exit code; the readers pass on
 * whatever was printed, so a failed run shows as missing output.
 */
#include "support/counted_clip.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "support/run_program.h"

namespace corvane::test {

bool make_counted_clip(const std::string& path, int seconds, int rate) {
  const std::string length = std::to_string(seconds);
  // Levels climb by 3 from 20 to 218 and repeat every 67 pictures, as 3 * 67 = 201: picture 66 has
  // 218, picture 67 has 20 again.
  const std::string picture = "color=c=black:size=160x90:rate=" + std::to_string(rate) + ":duration=" + length +
                              ",format=yuv420p,geq=lum='20+mod(3*N\\,201)':cb=128:cr=128";
  // Scene-cut detection is off so that the drop from 218 to 20 adds no key frame between the
  // regular ones.
  return run_program("ffmpeg", {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", picture, "-f", "lavfi", "-i",
                                "sine=frequency=440:sample_rate=48000:duration=" + length, "-ac", "2", "-c:v",
                                "libx264", "-preset", "veryfast", "-g", "60", "-sc_threshold", "0", "-c:a", "aac",
                                "-shortest", path})
             .exit_code == 0;
}

std::vector<int> picture_levels(const std::string& path) {
  const std::string text =
      run_program("ffprobe", {"-v", "error", "-f", "lavfi", "-i", "movie=" + path + ",signalstats", "-show_entries",
                              "frame_tags=lavfi.signalstats.YAVG", "-of", "csv=p=0"})
          .out;
  std::vector<int> levels;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) levels.push_back(static_cast<int>(std::atof(line.c_str()) + 0.5));
  return levels;
}

std::string video_packets(const std::string& path) {
  return run_program("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                 "packet=pts_time,dts_time,duration_time,flags", "-of", "csv=p=0", path})
      .out;
}

std::vector<long> key_times(const std::string& packets) {
  std::vector<long> keys;
  std::istringstream in(packets);
  // atof stops at the first comma, so "2.000000,1.933333,0.033333,K__" gives its pts_time, 2000
  // ms.
  for (std::string line; std::getline(in, line);)
    if (line.find('K') != std::string::npos) keys.push_back(std::lround(std::atof(line.c_str()) * 1000));
  return keys;
}

std::string sound_digest(const std::string& path) {
  return run_program("ffmpeg", {"-nostdin", "-v", "error", "-i", path, "-map", "0:a", "-c", "copy", "-f", "md5", "-"})
      .out;
}

}  // namespace corvane::test
