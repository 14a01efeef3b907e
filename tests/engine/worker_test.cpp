// Batches converted by the worker, checked with ffprobe and ffmpeg.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/job_record.h"
#include "engine/worker.h"
#include "media_check.h"

namespace {

using corvane::JobRecord;

struct Targets {
  int width = 320;
  int height = 240;
  bool keep_source_size = false;
  int video_bit_rate = 400000;
  double frame_rate = 0;
  int sample_rate = 44100;
  int audio_bit_rate = 64000;
  int channels = 2;
};

// Fills the record the way the Start command does; returns the output paths.
std::vector<std::string> fill_job(const std::vector<std::string>& inputs, const std::filesystem::path& folder,
                                  const Targets& targets = {}) {
  JobRecord& job = corvane::job_record();
  std::vector<std::string> outputs;
  job.percent = -1;
  job.file_count = job.total_files = static_cast<int>(inputs.size());
  for (size_t i = 0; i < inputs.size(); ++i) {
    job.input_paths[i] = inputs[i];
    outputs.push_back((folder / ("out" + std::to_string(i) + ".mp4")).string());
    job.output_paths[i] = outputs.back();
    job.duration_seconds[i] = 2;
    job.file_status[i] = corvane::kFileUntouched;
  }
  job.keep_source_size = targets.keep_source_size;
  job.video_codec_id = AV_CODEC_ID_H264;
  job.audio_codec_id = AV_CODEC_ID_AAC;
  job.video_width = targets.width;
  job.video_height = targets.height;
  job.video_bit_rate = targets.video_bit_rate;
  job.frame_rate = targets.frame_rate;
  job.audio_sample_rate = targets.sample_rate;
  job.audio_bit_rate = targets.audio_bit_rate;
  job.audio_channels = targets.channels;
  job.current_file = -1;
  job.cancel_requested = false;
  job.percent = 0;
  return outputs;
}

int status_of(int entry) { return corvane::job_record().file_status[entry].load(); }

class WorkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    av_log_set_level(AV_LOG_ERROR);
    folder_ = scratch_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override {
    corvane::wait_worker();
    if (!getenv("KEEP_OUT")) std::filesystem::remove_all(folder_);
  }
  std::filesystem::path folder_;
};

void expect_h264_aac(const std::string& path, int width, int height, int sample_rate) {
  const auto video = streams_of_type(path, "video");
  const auto audio = streams_of_type(path, "audio");
  ASSERT_EQ(video.size(), 1u);
  ASSERT_GE(audio.size(), 1u);
  EXPECT_EQ(video[0].at("codec_name"), "h264");
  EXPECT_EQ(video[0].at("width"), std::to_string(width));
  EXPECT_EQ(video[0].at("height"), std::to_string(height));
  EXPECT_EQ(audio[0].at("codec_name"), "aac");
  EXPECT_EQ(audio[0].at("channels"), "2");
  EXPECT_EQ(audio[0].at("sample_rate"), std::to_string(sample_rate));
  EXPECT_EQ(decode_errors(path), "");
}

TEST_F(WorkerTest, ConvertsEverySourceKindKeepingEveryFrame) {
  struct Source {
    const char* name;
    int width;
    int height;
  };
  const Source sources[] = {{"h264_aac.mp4", 320, 240}, {"mpeg2.ts", 176, 144}, {"mpeg4.avi", 176, 144},
                            {"vp9.webm", 160, 120},     {"hevc.mkv", 160, 120}, {"theora.ogg", 160, 120}};
  std::vector<std::string> inputs;
  for (const Source& s : sources) inputs.push_back(fixture(s.name));
  Targets targets;
  targets.keep_source_size = true;
  const auto outputs = fill_job(inputs, folder_, targets);
  EXPECT_EQ(corvane::convert_worker(corvane::job_record()), 0);
  EXPECT_EQ(corvane::job_record().current_file.load(), static_cast<int>(inputs.size()));
  for (size_t i = 0; i < inputs.size(); ++i) {
    SCOPED_TRACE(sources[i].name);
    EXPECT_EQ(status_of(static_cast<int>(i)), corvane::kFileDone);
    expect_h264_aac(outputs[i], sources[i].width, sources[i].height, 44100);
    EXPECT_EQ(video_frame_count(outputs[i]), video_frame_count(inputs[i]));
  }
}

}  // namespace
