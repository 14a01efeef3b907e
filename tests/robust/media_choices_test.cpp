// What the worker makes of unusual media: sound of many unnamed channels, a
// still of a tiny bit rate, an image's alpha plane, MJPEG video beside other
// streams, a video without a decoder, and the encoder's own key frames.
#include <gtest/gtest.h>

#include <algorithm>

#include "robust_support.h"

namespace {

using namespace robust;

class MediaChoices : public ::testing::Test {
 protected:
  void SetUp() override { av_log_set_level(AV_LOG_QUIET); }

  // Converts one file; the record's targets may be changed by adjust first.
  template <typename Adjust>
  std::string convert(const std::string& input, Adjust adjust) {
    const std::string output = scratch_.file(fs::path(input).stem().string() + ".mp4");
    fill_job({{input, output, 2}});
    adjust(corvane::job_record());
    run_batch();
    return output;
  }
  std::string convert(const std::string& input) {
    return convert(input, [](corvane::JobRecord&) {});
  }

  ScratchFolder scratch_;
};

// The loudest sample of the file's sound in dB (-91 for silence).
double max_volume(const std::string& path) {
  const std::string log =
      run_program("ffmpeg", {"-nostdin", "-i", path, "-map", "0:a:0", "-af", "volumedetect", "-f", "null", "-"}).err;
  const size_t at = log.find("max_volume:");
  return at == std::string::npos ? -1000 : std::atof(log.c_str() + at + 11);
}

TEST_F(MediaChoices, SoundOfManyUnnamedChannelsBecomesAudibleStereo) {
  for (const int channels : {9, 64, 65, 100}) {
    SCOPED_TRACE(channels);
    const std::string input = fixture("channels_" + std::to_string(channels) + ".mkv");
    ASSERT_EQ(probe_value({"-select_streams", "a", "-show_entries", "stream=channels"}, input),
              std::to_string(channels));
    const std::string output = convert(input);
    ASSERT_EQ(status_of(0), corvane::kFileDone) << corvane::job_record().failure_reasons[0];
    EXPECT_EQ(probe_value({"-select_streams", "a", "-show_entries", "stream=codec_name,channels"}, output),
              "aac,2");
    // The same tone in every channel: the mix is as loud as one channel.
    EXPECT_GT(max_volume(output), -20.0);
    EXPECT_NEAR(std::atof(probe_value({"-select_streams", "a", "-show_entries", "stream=duration"}, output).c_str()),
                0.5, 0.05);
    EXPECT_EQ(decode_errors(output), "");
  }
}

// Keeping the source's quality at a few hundred bit/s leaves the rate to the encoder.
TEST_F(MediaChoices, StillOfATinyBitRateConvertsAtTheSourceQuality) {
  ASSERT_LT(std::atoi(probe_value({"-select_streams", "v", "-show_entries", "stream=bit_rate"},
                                  fixture("still.mp4")).c_str()),
            1000);
  const std::string output = convert(fixture("still.mp4"), [](corvane::JobRecord& job) { job.video_bit_rate = 0; });
  ASSERT_EQ(status_of(0), corvane::kFileDone) << corvane::job_record().failure_reasons[0];
  EXPECT_EQ(probe_value({"-count_frames", "-select_streams", "v", "-show_entries", "stream=nb_read_frames"}, output),
            "20");
  EXPECT_NEAR(duration_seconds(output), 20.0, 0.1);
}

TEST_F(MediaChoices, TheFilesPictureIsConvertedNotItsAlphaPlaneOrTheSoundAlone) {
  // The alpha plane alone is grey (no colour at all); the picture has colour.
  const std::string alpha = convert(fixture("alpha.avif"));
  ASSERT_EQ(status_of(0), corvane::kFileDone) << corvane::job_record().failure_reasons[0];
  const std::string saturation = probe_value({"-f", "lavfi", "-show_entries", "frame_tags=lavfi.signalstats.SATAVG",
                                              "-read_intervals", "%+#1"},
                                             "movie=" + alpha + ",signalstats");
  EXPECT_GT(std::atof(saturation.c_str()), 10.0) << saturation;

  const std::string mjpeg = convert(fixture("mjpeg_video.mkv"));
  ASSERT_EQ(status_of(0), corvane::kFileDone) << corvane::job_record().failure_reasons[0];
  EXPECT_EQ(probe_value({"-count_frames", "-select_streams", "v", "-show_entries", "stream=nb_read_frames"}, mjpeg),
            "10");
}

TEST_F(MediaChoices, VideoWithoutADecoderFailsAndSaysWhy) {
  const std::string input = regressions_folder() + "/unknown-video-and-silent-sound.mp4";
  ASSERT_EQ(stream_codecs(input, "video"), std::vector<std::string>{"unknown"});
  const std::string output = convert(input);
  EXPECT_EQ(status_of(0), corvane::kFileFailed);
  EXPECT_EQ(corvane::job_record().failure_reasons[0].rfind("no decodable picture", 0), 0u)
      << corvane::job_record().failure_reasons[0];
  EXPECT_FALSE(fs::exists(output));
}

// An MPEG-2 clip has a key frame every 12 pictures; at its own size the
// pictures reach the encoder unscaled, and the encoder still places its own.
TEST_F(MediaChoices, SameSizeConversionKeepsTheEncodersKeyFrames) {
  const std::string input = fixture("mpeg2.ts");
  const auto key_frames = [](const std::string& path) {
    const std::string flags = probe_value({"-select_streams", "v", "-show_entries", "packet=flags"}, path);
    return std::count(flags.begin(), flags.end(), 'K');
  };
  ASSERT_GE(key_frames(input), 3);
  const std::string output = convert(input, [](corvane::JobRecord& job) {
    job.keep_source_size = true;
    job.video_width = job.video_height = 0;
  });
  ASSERT_EQ(status_of(0), corvane::kFileDone);
  EXPECT_EQ(probe_value({"-select_streams", "v", "-show_entries", "stream=width,height"}, output), "176,144");
  EXPECT_EQ(key_frames(output), 1);
}

}  // namespace
