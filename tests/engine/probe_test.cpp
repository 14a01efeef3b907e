// The media probe on real clips.
#include <gtest/gtest.h>

#include <memory>

#include "engine/run/engine_globals.h"
#include "engine/input/probe.h"
#include "support/clips.h"

namespace {

using corvane::JobRecord;
using corvane::test::fixture;

constexpr int kConstrainedBaseline = 66 | 512;  // H.264 profile number
constexpr int kJpegBaseline = 0xc0;             // baseline Huffman JPEG

int probe(JobRecord& job, const std::string& path) {
  job.probe_path = path;
  return corvane::probe_media(job);
}

class ProbeTest : public ::testing::Test {
 protected:
  void SetUp() override { av_log_set_level(AV_LOG_ERROR); }
  void TearDown() override {
    // Nothing stays open after a probe, whatever its result.
    EXPECT_FALSE(corvane::engine_globals().input_context);
    EXPECT_TRUE(corvane::engine_globals().stream_slots.empty());
  }
  // Too large for the stack.
  const std::unique_ptr<JobRecord> owned = std::make_unique<JobRecord>();
  JobRecord& job = *owned;
};

TEST_F(ProbeTest, VideoWithSoundFillsPictureAndSoundFields) {
  ASSERT_EQ(probe(job, fixture("h264_aac.mp4")), 0);
  EXPECT_EQ(job.source_width, 320);
  EXPECT_EQ(job.source_height, 240);
  EXPECT_EQ(job.source_frame_rate_num, 25);
  EXPECT_EQ(job.source_frame_rate_den, 1);
  EXPECT_EQ(job.video_bit_rate, 138048);
  EXPECT_EQ(job.audio_channels, 2);
  EXPECT_EQ(job.audio_sample_rate, 44100);
  EXPECT_EQ(job.audio_bit_rate, 64226);
  EXPECT_EQ(job.range_start_us, 0);
  EXPECT_EQ(job.duration_us, 2000000);
  EXPECT_EQ(job.video_profile, kConstrainedBaseline);
}

TEST_F(ProbeTest, StreamsWithoutBitRateGetTheContainers) {
  ASSERT_EQ(probe(job, fixture("hevc.mkv")), 0);
  EXPECT_EQ(job.video_bit_rate, 219198);
  EXPECT_EQ(job.source_frame_rate_num, 24);
}

TEST_F(ProbeTest, JpegCoverIsNotDecodedButGivesTheProfile) {
  ASSERT_EQ(probe(job, fixture("jpeg_cover.mp4")), 0);
  EXPECT_EQ(job.source_width, 320);
  EXPECT_EQ(job.source_height, 240);
  EXPECT_EQ(job.video_profile, kJpegBaseline);
}

TEST_F(ProbeTest, SubtitlesDataAndPngCoverAreIgnored) {
  ASSERT_EQ(probe(job, fixture("extras.mp4")), 0);
  EXPECT_EQ(job.source_width, 320);
  EXPECT_EQ(job.video_profile, kConstrainedBaseline);
}

// Each probe starts afresh: a refused file after an accepted one shows
// nothing of the accepted one's.
TEST_F(ProbeTest, RefusedFilesKeepNothingOfTheFileBefore) {
  struct Case {
    std::string path;
    int result;
    int sample_rate, channels;
  };
  const Case cases[] = {
      {fixture("audio_only.m4a"), corvane::kProbeNoVideo, 44100, 1},
      {corvane::test::regressions_folder() + "/unknown-video-and-silent-sound.mp4", AVERROR_DECODER_NOT_FOUND, -1,
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_EQ(probe(job, fixture("hevc.mkv")), 0);
    EXPECT_EQ(probe(job, c.path), c.result);
    EXPECT_EQ(job.source_width, 0);
    EXPECT_EQ(job.source_height, 0);
    EXPECT_EQ(job.source_frame_rate_num, 0);
    EXPECT_NE(job.video_bit_rate, 219198);
    if (c.result == AVERROR_DECODER_NOT_FOUND) {
      EXPECT_EQ(job.video_bit_rate, 0);
    }
    if (c.sample_rate >= 0) {
      EXPECT_EQ(job.audio_sample_rate, c.sample_rate);
      EXPECT_EQ(job.audio_channels, c.channels);
    }
  }
}

TEST_F(ProbeTest, MissingOrBrokenFilesAreRefused) {
  EXPECT_EQ(probe(job, fixture("no-such-file.mp4")), corvane::kProbeNoVideo);
  const int broken = probe(job, fixture("broken.mp4"));
  EXPECT_TRUE(broken == corvane::kProbeNoVideo || broken == corvane::kProbeNoStreamInfo) << broken;
}

}  // namespace
