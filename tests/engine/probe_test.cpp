// The media probe on real clips.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>

#include "engine/input/probe.h"
#include "engine/run/engine_globals.h"
#include "engine/run/failure_text.h"
#include "support/clips.h"
#include "support/run_program.h"
#include "support/scratch_folder.h"
#include "undecodable_picture.h"

namespace {

using corvane::JobRecord;
using corvane::test::fixture;

// 512 is the bit FFmpeg adds to a profile for the constrained variant, so the value to expect is
// 578, not 66.
constexpr int kConstrainedBaseline = 66 | 512;  // H.264 profile number
constexpr int kJpegBaseline = 0xc0;             // baseline Huffman JPEG

// Works on the caller's record without clearing it, so a test can probe twice into one record and
// see what the second probe leaves of the first.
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
  corvane::test::ScratchFolder scratch_;
};

TEST_F(ProbeTest, VideoWithSoundFillsPictureAndSoundFields) {
  ASSERT_EQ(probe(job, fixture("h264_aac.mp4")), 0);
  EXPECT_EQ(job.source_width, 320);
  EXPECT_EQ(job.source_height, 240);
  EXPECT_EQ(job.source_frame_rate_num, 25);
  EXPECT_EQ(job.source_frame_rate_den, 1);
  // The bit rates are exact and belong to this very clip; encoding the fixture anew would change
  // them, while size and frame rate would stay.
  EXPECT_EQ(job.video_bit_rate, 138048);
  EXPECT_EQ(job.audio_channels, 2);
  EXPECT_EQ(job.audio_sample_rate, 44100);
  EXPECT_EQ(job.audio_bit_rate, 64226);
  EXPECT_EQ(job.range_start_us, 0);
  EXPECT_EQ(job.duration_us, 2000000);
  EXPECT_EQ(job.video_profile, kConstrainedBaseline);
}

// The picture fields come from the file's picture, whatever else it holds;
// -1 leaves a field unchecked.
TEST_F(ProbeTest, PictureFieldsComeFromTheFilesPicture) {
  struct Case {
    std::string path;
    int width, height;
    int frame_rate_num;
    int video_bit_rate;
    int profile;
  };
  const std::string undecodable_first = scratch_.file("undecodable-first.mkv");
  ASSERT_TRUE(make_undecodable_picture_first(undecodable_first));
  // A still picture whose demuxer (image2) opens its file itself: that is
  // the one file an input may open.
  const std::string still = scratch_.file("still.tga");
  ASSERT_EQ(corvane::test::run_program("ffmpeg", {"-nostdin", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=64x48",
                                                  "-frames:v", "1", still})
                .exit_code,
            0);
  const Case cases[] = {
      // Streams without a bit rate get the container's.
      {fixture("hevc.mkv"), -1, -1, 24, 219198, -1},
      // A JPEG cover is not decoded but gives the profile.
      {fixture("jpeg_cover.mp4"), 320, 240, -1, -1, kJpegBaseline},
      // Subtitles, data and a PNG cover are ignored.
      {fixture("extras.mp4"), 320, -1, -1, -1, kConstrainedBaseline},
      // The default picture has no decoder: the next one is the picture, as
      // a conversion takes it.
      {undecodable_first, 320, 200, 10, -1, -1},
      {still, 64, 48, -1, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_EQ(probe(job, c.path), 0);
    EXPECT_EQ(corvane::probe_file(job).reason, corvane::Reason::None);
    const auto expect_field = [](const char* name, int value, int expected) {
      if (expected < 0) return;
      EXPECT_EQ(value, expected) << name;
    };
    expect_field("width", job.source_width, c.width);
    expect_field("height", job.source_height, c.height);
    expect_field("frame rate", job.source_frame_rate_num, c.frame_rate_num);
    expect_field("bit rate", job.video_bit_rate, c.video_bit_rate);
    expect_field("profile", job.video_profile, c.profile);
  }
}

// Each probe starts afresh: a refused file after an accepted one shows
// nothing of the accepted one's.
TEST_F(ProbeTest, RefusedFilesKeepNothingOfTheFileBefore) {
  // A sample rate of -1 means that the sound fields are not checked for that file.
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
    // Fills the record with known values first; without this the zeros expected below could simply
    // be the record's initial state.
    ASSERT_EQ(probe(job, fixture("hevc.mkv")), 0);
    EXPECT_EQ(probe(job, c.path), c.result);
    EXPECT_EQ(job.source_width, 0);
    EXPECT_EQ(job.source_height, 0);
    EXPECT_EQ(job.source_frame_rate_num, 0);
    // A file with sound alone may still have a bit rate of its own to report, so here it only has
    // to differ from the earlier clip's. The file without a decoder must give exactly 0.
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
  // A file that cannot be found gives the same result as one that has no video, so callers cannot
  // tell the two apart by the code.
  EXPECT_EQ(probe(job, fixture("no-such-file.mp4")), corvane::kProbeNoVideo);
  const int broken = probe(job, fixture("broken.mp4"));
  // Damage may show on opening or only when the streams are examined, so either refusal will do.
  EXPECT_TRUE(broken == corvane::kProbeNoVideo || broken == corvane::kProbeNoStreamInfo) << broken;
}

// Why a file is refused, with the error behind it and corvane-cli's words;
// the table's int beside it. Sound without video is refused alike with or
// without a cover picture, and apart from a file that cannot be opened.
TEST_F(ProbeTest, RefusalsSayWhy) {
  using corvane::Reason;
  const std::string fifo = scratch_.file("stream.mp4");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string covered = scratch_.file("covered.mp3");
  const std::string flac = scratch_.file("plain.flac");
  const std::string truncated = scratch_.file("truncated.mp4");
  for (const std::vector<std::string>& make :
       {std::vector<std::string>{"-f", "lavfi", "-i", "sine=duration=1", "-i", fixture("cover.jpg"), "-map", "0",
                                 "-map", "1", "-c:v", "copy", "-disposition:v", "attached_pic", covered},
        std::vector<std::string>{"-f", "lavfi", "-i", "sine=duration=1", flac}}) {
    std::vector<std::string> args = {"-nostdin", "-v", "error", "-y"};
    args.insert(args.end(), make.begin(), make.end());
    ASSERT_EQ(corvane::test::run_program("ffmpeg", args).exit_code, 0) << make.back();
  }
  ASSERT_EQ(
      corvane::test::run_program("/bin/sh", {"-c", "head -c 20000 \"$0\" >\"$1\"", fixture("h264_aac.mp4"), truncated})
          .exit_code,
      0);
  struct Case {
    std::string path;
    Reason reason;
    int error;
    int result;
    const char* words;
  };
  const Case cases[] = {
      {fixture("no-such-file.mp4"), Reason::Missing, AVERROR(ENOENT), corvane::kProbeNoVideo,
       "No such file or directory"},
      {fixture("h264_aac.mp4") + "/inside.mp4", Reason::NoAccess, AVERROR(ENOTDIR), corvane::kProbeNoVideo,
       "Not a directory"},
      {scratch_.path(), Reason::Folder, 0, corvane::kProbeNoVideo, "Is a directory"},
      {fifo, Reason::Fifo, 0, corvane::kProbeNoVideo, "it is a FIFO, not a regular file"},
      {"/dev/null", Reason::CharacterDevice, 0, corvane::kProbeNoVideo, "it is a character device, not a regular file"},
      {fixture("cues.srt"), Reason::NoVideo, 0, corvane::kProbeNoVideo, "has no video stream"},
      {fixture("audio_only.m4a"), Reason::SoundOnly, 0, corvane::kProbeNoVideo, "has sound but no video"},
      {covered, Reason::SoundOnly, 0, corvane::kProbeNoVideo, "has sound but no video"},
      {flac, Reason::SoundOnly, 0, corvane::kProbeNoVideo, "has sound but no video"},
      {truncated, Reason::NotOpened, AVERROR_INVALIDDATA, corvane::kProbeNoVideo,
       "cannot be opened as a media file (Invalid data found when processing input)"},
      {fixture("broken.mp4"), Reason::NotOpened, AVERROR_INVALIDDATA, corvane::kProbeNoVideo,
       "cannot be opened as a media file (Invalid data found when processing input)"},
      {corvane::test::regressions_folder() + "/unknown-video-and-silent-sound.mp4", Reason::NoPictureDecoder,
       AVERROR_DECODER_NOT_FOUND, AVERROR_DECODER_NOT_FOUND, "its picture cannot be decoded (no decoder for it)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    job.probe_path = c.path;
    const corvane::Refusal refusal = corvane::probe_file(job);
    EXPECT_EQ(refusal.reason, c.reason);
    EXPECT_EQ(refusal.error, c.error);
    EXPECT_EQ(corvane::reason_text(refusal), c.words);
    EXPECT_EQ(corvane::probe_result(refusal), c.result);
    EXPECT_EQ(probe(job, c.path), c.result);
  }
}

}  // namespace
