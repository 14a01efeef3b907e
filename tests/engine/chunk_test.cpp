// Long files cut into chunks encoded side by side: the output plays as the
// whole file converted at once would.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <thread>
#include <vector>

#include "engine/output/part_file.h"
#include "engine/run/job_record.h"
#include "engine/run/thread_plan.h"
#include "engine/run/worker.h"
#include "support/counted_clip.h"
#include "support/media_probe.h"
#include "support/run_program.h"
#include "support/scratch_folder.h"
#include "worker_job.h"

namespace {

using corvane::JobRecord;
using namespace corvane::test;

constexpr int kSeconds = 90;
constexpr int kRate = 30;
// Cuts at 20, 40 and 60 s (the last chunk, 30 s, is too short to cut again).
const double kJoins[] = {20, 40, 60};

// 90 s of the counted clip at 30 fps, key frames every 2 s.
std::string counted_clip(const ScratchFolder& folder) {
  const std::string path = folder.file("counted.mp4");
  return make_counted_clip(path, kSeconds, kRate) ? path : std::string();
}

std::string video_times(const std::string& path) {
  return run_program("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries", "packet=pts,dts,duration",
                                 "-of", "csv=p=0", path})
      .out;
}

// Whether the output's picture at this time is a key frame.
bool key_frame_at(const std::string& path, double seconds) {
  const std::string text = run_program("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                                   "packet=pts_time,flags", "-of", "csv=p=0", path})
                               .out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const double time = std::atof(line.c_str());
    if (time > seconds - 0.001 && time < seconds + 0.001) return line.find('K') != std::string::npos;
  }
  return false;
}

// Peak and RMS level (dB) of the sound in [from, to).
std::pair<double, double> sound_levels(const std::string& path, double from, double to) {
  const ProgramResult result = run_program(
      "ffmpeg",
      {"-nostdin", "-v", "info", "-i", path, "-af",
       "atrim=start=" + std::to_string(from) + ":end=" + std::to_string(to) + ",astats=measure_perchannel=none", "-f",
       "null", "-"});
  const auto level = [&](const std::string& key) {
    const size_t at = result.err.rfind(key);
    return at == std::string::npos ? -999.0 : std::atof(result.err.c_str() + at + key.size());
  };
  return {level("Peak level dB: "), level("RMS level dB: ")};
}

class ChunkTest : public ::testing::Test {
 protected:
  void SetUp() override { av_log_set_level(AV_LOG_ERROR); }
  void TearDown() override {
    corvane::wait_worker();
    unsetenv("CORVANE_CHUNK_SECONDS");
    corvane::job_record().stages_on_one_thread = false;
  }

  // Converts the clip into folder; chunk_seconds "" leaves the cut to the
  // machine, one_thread converts it whole.
  std::string convert(const std::string& name, const char* chunk_seconds, bool one_thread, double frame_rate,
                      bool resumable = false) {
    if (chunk_seconds) {
      setenv("CORVANE_CHUNK_SECONDS", chunk_seconds, 1);
    } else {
      unsetenv("CORVANE_CHUNK_SECONDS");
    }
    const auto folder = folder_ / name;
    std::filesystem::create_directories(folder);
    corvane::BatchTargets targets = test_targets();
    targets.keep_source_size = true;
    targets.frame_rate = frame_rate;
    const auto outputs = fill_job({clip_}, folder, targets);
    JobRecord& job = corvane::job_record();
    job.duration_seconds[0] = kSeconds;
    job.stages_on_one_thread = one_thread;
    if (resumable) job.part_paths[0] = corvane::resumable_part_path(outputs[0], clip_);
    corvane::convert_worker(job);
    job.stages_on_one_thread = false;
    EXPECT_EQ(status_of(0), corvane::kFileDone) << name;
    return outputs[0];
  }

  ScratchFolder scratch_;
  const std::filesystem::path folder_{scratch_.path()};
  std::string clip_ = counted_clip(scratch_);
};

// Every picture once and in order, the timing and the sound of the whole
// file converted at once; at the source's rate and at a chosen one.
TEST_F(ChunkTest, ChunkedOutputHasEveryPictureInOrderWithTheWholeFilesTimingAndSound) {
  ASSERT_FALSE(clip_.empty());
  for (const double frame_rate : {0.0, 25.0}) {
    SCOPED_TRACE(frame_rate);
    const std::string rate = std::to_string(static_cast<int>(frame_rate));
    const std::string whole = convert("whole" + rate, "20", true, frame_rate);
    const std::string chunked = convert("chunked" + rate, "20", false, frame_rate);
    EXPECT_EQ(decode_errors(chunked), "");
    // Each chunk begins with a key frame where the whole file's encoder placed none.
    for (const double join : kJoins) {
      EXPECT_TRUE(key_frame_at(chunked, join)) << join;
      EXPECT_FALSE(key_frame_at(whole, join)) << join;
    }
    EXPECT_EQ(video_times(chunked), video_times(whole));
    EXPECT_NEAR(duration_seconds(chunked), duration_seconds(whole), 0.001);
    // The sound is encoded once, as the whole file's.
    EXPECT_EQ(sound_digest(chunked), sound_digest(whole));
    const std::vector<int> levels = picture_levels(chunked);
    const std::vector<int> whole_levels = picture_levels(whole);
    ASSERT_EQ(levels.size(), whole_levels.size());
    if (frame_rate == 0) {
      ASSERT_EQ(levels.size(), static_cast<size_t>(kSeconds * kRate));
      for (size_t n = 0; n < levels.size(); ++n) {
        ASSERT_NEAR(levels[n], 20 + static_cast<int>(3 * n % 201), 2) << "picture " << n;
      }
    } else {
      // The same source pictures picked for the same output frames.
      for (size_t n = 0; n < levels.size(); ++n) ASSERT_NEAR(levels[n], whole_levels[n], 2) << "picture " << n;
    }
    // No gap or click where the chunks meet: the tone's level across each join
    // is the level well inside a chunk.
    const auto inside = sound_levels(chunked, 10, 10.2);
    for (const double join : kJoins) {
      SCOPED_TRACE(join);
      const auto across = sound_levels(chunked, join - 0.1, join + 0.1);
      EXPECT_NEAR(across.first, inside.first, 0.5);
      EXPECT_NEAR(across.second, inside.second, 0.5);
    }
  }
}

// At the real threshold: a 90-s file is cut on a machine with enough
// processors, and left whole on a smaller one; either way it keeps its timing.
// A resumable part is written, and continued, by the one packet loop: never
// cut, and the file as the whole one.
TEST_F(ChunkTest, AResumablePartIsConvertedWhole) {
  ASSERT_FALSE(clip_.empty());
  const std::string whole = convert("whole", "20", true, 0);
  const std::string part = convert("part", "20", false, 0, true);
  for (const double join : {20.0, 40.0, 60.0}) EXPECT_FALSE(key_frame_at(part, join)) << join;
  EXPECT_EQ(sound_digest(part), sound_digest(whole));
}

TEST_F(ChunkTest, LongFileIsCutWhereTheProcessorsAllow) {
  ASSERT_FALSE(clip_.empty());
  const std::string whole = convert("whole", "20", true, 0);
  const std::string output = convert("machine", nullptr, false, 0);
  // Cut, the chunks' encoders begin with key frames of their own (where the
  // chunks begin depends on how many run side by side).
  const bool cut = corvane::chunk_threads(0, 160 * 90, 160 * 90, 4).workers > 0;
  EXPECT_EQ(key_times(video_packets(output)) != key_times(video_packets(whole)), cut);
  EXPECT_EQ(video_times(output), video_times(whole));
  EXPECT_EQ(sound_digest(output), sound_digest(whole));
}

// A file shorter than its index tells is converted as far as it goes, as
// when it is not cut into chunks.
TEST_F(ChunkTest, FileCutShortBeforehandIsConvertedAsFarAsItGoes) {
  ASSERT_FALSE(clip_.empty());
  const std::string cut = scratch_.file("cut.mp4");
  ASSERT_EQ(
      run_program("ffmpeg", {"-nostdin", "-v", "error", "-i", clip_, "-c", "copy", "-movflags", "+faststart", cut})
          .exit_code,
      0);
  std::filesystem::resize_file(cut, std::filesystem::file_size(cut) / 2);
  clip_ = cut;
  const std::string whole = convert("whole", "20", true, 0);
  const std::string chunked = convert("chunked", "20", false, 0);
  EXPECT_GT(duration_seconds(chunked), 10);
  EXPECT_EQ(video_times(chunked), video_times(whole));
}

// A stop in the middle of the chunks ends the file cleanly: its pictures and
// sound from the start, with no gap, up to about where it stopped.
TEST_F(ChunkTest, StopInTheMiddleLeavesAWholeBeginning) {
  ASSERT_FALSE(clip_.empty());
  setenv("CORVANE_CHUNK_SECONDS", "20", 1);
  corvane::BatchTargets targets = test_targets();
  targets.keep_source_size = true;
  const auto outputs = fill_job({clip_}, folder_, targets);
  JobRecord& job = corvane::job_record();
  job.duration_seconds[0] = kSeconds;
  ASSERT_TRUE(corvane::start_worker(job));
  int last_percent = 0;
  while (corvane::worker_running() && job.percent.load() < 10) {
    const int percent = job.percent.load();
    EXPECT_GE(percent, last_percent);
    last_percent = percent;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  job.cancel_requested = true;
  corvane::wait_worker();
  EXPECT_EQ(status_of(0), corvane::kFilePending);
  EXPECT_EQ(decode_errors(outputs[0]), "");
  const double duration = duration_seconds(outputs[0]);
  EXPECT_GT(duration, 1.0);
  EXPECT_LT(duration, kSeconds - 1.0);
  const std::vector<int> levels = picture_levels(outputs[0]);
  ASSERT_GT(levels.size(), 30u);
  for (size_t n = 0; n < levels.size(); ++n) ASSERT_NEAR(levels[n], 20 + static_cast<int>(3 * n % 201), 2) << n;
  // The sound, which keeps pace with the pictures encoded in every chunk,
  // goes at least as far as the picture written.
  const double sound =
      std::atof(probe_value({"-select_streams", "a:0", "-show_entries", "stream=duration"}, outputs[0]).c_str());
  const double picture =
      std::atof(probe_value({"-select_streams", "v:0", "-show_entries", "stream=duration"}, outputs[0]).c_str());
  EXPECT_GE(sound, picture - 1.5);
  EXPECT_LE(sound, kSeconds + 0.1);
}

}  // namespace
