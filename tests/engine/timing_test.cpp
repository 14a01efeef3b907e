// Picture and sound keep their timing through a conversion, for every frame
// rate choice: found in the output by the ffmpeg program's signalstats and
// silencedetect filters and by ffprobe.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <sstream>

#include "engine/run/worker.h"
#include "support/clips.h"
#include "support/debian_files.h"
#include "support/media_probe.h"
#include "support/run_program.h"
#include "support/scratch_folder.h"
#include "worker_job.h"

namespace {

using namespace corvane::test;

double video_seconds(const std::string& path) {
  return std::atof(probe_value({"-select_streams", "v:0", "-show_entries", "stream=duration"}, path).c_str());
}

// Times of the decoded pictures, from the file's start.
std::vector<double> picture_times(const std::string& path) {
  std::istringstream lines(
      probe_value({"-select_streams", "v:0", "-show_entries", "frame=best_effort_timestamp_time"}, path));
  const double start = start_seconds(path);
  std::vector<double> times;
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty()) times.push_back(std::atof(line.c_str()) - start);
  }
  std::sort(times.begin(), times.end());
  return times;
}

struct TimingCase {
  const char* source;
  double frame_rate;  // 0: the same as the source
  double flash;       // where the flash and the beep belong (-1: the clip has none)
  double beep;
  double video;  // how long the source's video lasts
};

void PrintTo(const TimingCase& c, std::ostream* out) {
  *out << c.source << " at " << (c.frame_rate == 0 ? std::string("the source's rate") : std::to_string(c.frame_rate));
}

// 3 s clips, flash at 2 s; the beep with it, 1 s later, or after a hole in the
// sound's time stamps.
const TimingCase kCases[] = {
    {"flash_beep.mp4", 0, 2, 2, 3},        {"flash_beep.mp4", 8, 2, 2, 3},
    {"flash_beep.mp4", 10, 2, 2, 3},       {"flash_beep.mp4", 15, 2, 2, 3},
    {"flash_beep.mp4", 20, 2, 2, 3},       {"flash_beep.mp4", 23.975, 2, 2, 3},
    {"flash_beep.mp4", 24, 2, 2, 3},       {"flash_beep.mp4", 25, 2, 2, 3},
    {"flash_beep.mp4", 29.97, 2, 2, 3},    {"flash_beep.mp4", 30, 2, 2, 3},
    {"flash_beep.mp4", 50, 2, 2, 3},       {"flash_beep.mp4", 60, 2, 2, 3},
    {"late_sound.ts", 0, 2, 3, 3},         {"late_sound.ts", 30, 2, 3, 3},
    {"sound_gap.mkv", 0, 2, 2, 3},         {"sound_gap.mkv", 24, 2, 2, 3},
    {"variable_rate.mkv", 0, -1, -1, 1.92}, {"variable_rate.mkv", 30, -1, -1, 1.92},
    {"absurd_rate.avi", 0, -1, -1, 1},     {"absurd_rate.avi", 25, -1, -1, 1},
};

// The output frame rate a choice gives (23.975 is 24000/1001).
double output_rate(double choice) { return choice == 23.975 ? 24000.0 / 1001 : choice; }

class Timing : public ::testing::TestWithParam<TimingCase> {
 protected:
  void SetUp() override { av_log_set_level(AV_LOG_ERROR); }
  ScratchFolder scratch_;
  const std::filesystem::path folder_{scratch_.path()};
};

TEST_P(Timing, PictureAndSoundStayTogetherAndLastAsLong) {
  const TimingCase& c = GetParam();
  const std::string input = fixture(c.source);
  corvane::BatchTargets targets = test_targets();
  targets.frame_rate = c.frame_rate;
  const auto outputs = fill_job({input}, folder_, targets);
  corvane::convert_worker(corvane::job_record());
  ASSERT_EQ(corvane::job_record().file_status[0].load(), corvane::kFileDone);
  const std::string& output = outputs[0];
  const std::vector<double> times = picture_times(output);
  ASSERT_GE(times.size(), 2u);
  const double frame = c.frame_rate > 0 ? 1 / output_rate(c.frame_rate) : times[1] - times[0];
  if (c.frame_rate > 0) {
    // Constant rate at exactly the chosen rate.
    for (size_t i = 1; i < times.size(); ++i) ASSERT_NEAR(times[i] - times[i - 1], frame, 0.001) << "picture " << i;
  } else {
    // Every picture kept, each at its source time.
    const std::vector<double> source = picture_times(input);
    ASSERT_EQ(times.size(), source.size());
    for (size_t i = 0; i < times.size(); ++i) ASSERT_NEAR(times[i], source[i], 0.001) << "picture " << i;
  }
  EXPECT_NEAR(video_seconds(output), c.video, frame + 0.001);
  if (c.flash < 0) return;
  const double flash = flash_seconds(output);
  const double beep = beep_seconds(output);
  EXPECT_NEAR(flash, c.flash, frame + 0.001);
  EXPECT_NEAR(beep - flash, c.beep - c.flash, frame + 0.03) << "flash " << flash << " beep " << beep;
}

std::string case_name(const ::testing::TestParamInfo<TimingCase>& info) {
  std::string name = info.param.source;
  name = name.substr(0, name.find('.')) + "_at_";
  name += info.param.frame_rate == 0 ? "source" : std::to_string(static_cast<int>(info.param.frame_rate * 1000));
  return name;
}

INSTANTIATE_TEST_SUITE_P(FrameRates, Timing, ::testing::ValuesIn(kCases), case_name);

// The largest step between two pictures, in seconds.
double largest_picture_gap(const std::vector<double>& times) {
  double largest = 0;
  for (size_t i = 1; i < times.size(); ++i) largest = std::max(largest, times[i] - times[i - 1]);
  return largest;
}

// Real files whose timing went wrong, from Debian packages; skipped where
// the package cannot be had.
class RealFileTiming : public Timing {};

// 8.3 s of Theora with a damaged Vorbis track whose pages are stamped from
// seconds before the stream's start: picture and sound each as long as the
// source's, the picture without freezes.
TEST_F(RealFileTiming, OggWithDamagedSoundStamps) {
  const std::string input =
      debian_file("forensics-samples-files", "/usr/share/forensics-samples/original-files/movie2/movie-hello.ogg");
  if (input.empty()) GTEST_SKIP() << "forensics-samples-files cannot be had (no network?)";
  const auto outputs = fill_job({input}, folder_);
  corvane::convert_worker(corvane::job_record());
  ASSERT_EQ(corvane::job_record().file_status[0].load(), corvane::kFileDone);
  const std::string& output = outputs[0];
  EXPECT_NEAR(video_seconds(output), 8.21, 0.05);
  const double sound =
      std::atof(probe_value({"-select_streams", "a:0", "-show_entries", "stream=duration"}, output).c_str());
  EXPECT_NEAR(sound, video_seconds(output), 0.1);
  EXPECT_LT(largest_picture_gap(picture_times(output)), 0.1);
  EXPECT_EQ(decode_errors(output), "");
}

// H.264 whose first two pictures do not decode (the decoder then shuffles
// its presentation stamps) beside MP3 sound from 0.067 s: the first picture
// at its own time, 0.067 s, as the sound is, and a clean decode.
TEST_F(RealFileTiming, H264WhoseFirstPicturesDoNotDecode) {
  const std::string packed = debian_file("opencv-doc", "/usr/share/doc/opencv-doc/opencv4/html/box.mp4.gz");
  if (packed.empty()) GTEST_SKIP() << "opencv-doc cannot be had (no network?)";
  const std::string input = (folder_ / "box.mp4").string();
  ASSERT_EQ(run_program("/bin/sh", {"-c", "gzip -dc \"$0\" >\"$1\"", packed, input}).exit_code, 0);
  const auto outputs = fill_job({input}, folder_);
  corvane::convert_worker(corvane::job_record());
  ASSERT_EQ(corvane::job_record().file_status[0].load(), corvane::kFileDone);
  const std::string& output = outputs[0];
  EXPECT_NEAR(start_seconds(output, "v:0") - start_seconds(output), 0.067, 0.002);
  EXPECT_NEAR(start_seconds(input, "a:0"), 0.067, 0.001);
  EXPECT_NEAR(beep_seconds(output) - start_seconds(output), beep_seconds(input) - start_seconds(input), 0.03);
  EXPECT_EQ(decode_errors(output), "");
}

}  // namespace
