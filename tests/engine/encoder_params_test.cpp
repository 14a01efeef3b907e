// Encoder parameters, letterbox geometry and the small rules of the loop.
#include <gtest/gtest.h>

#include <memory>

#include "engine/output/encoder_params.h"
#include "engine/output/packet_writer.h"
#include "engine/picture/letterbox.h"
#include "engine/run/entry_loop.h"

namespace {

using corvane::JobRecord;

// A decoder context and an input stream to fill the encoder from.
struct VideoSource {
  // Both contexts are allocated without a codec and are never opened, so a test sees just the
  // fields that set_video_encoder_params fills in.
  corvane::av::CodecContextPtr dec{avcodec_alloc_context3(nullptr)};
  corvane::av::CodecContextPtr enc{avcodec_alloc_context3(nullptr)};
  // A raw pointer that the destructor frees. The stream belongs to this context and goes with it,
  // so it needs no free of its own.
  AVFormatContext* format = avformat_alloc_context();
  AVStream* stream = avformat_new_stream(format, nullptr);
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_H264);
  const std::unique_ptr<JobRecord> owned = std::make_unique<JobRecord>();  // too large for the stack
  // Bound to what owned points at, so it has to stay declared after owned: members are initialised
  // in the order of their declaration.
  JobRecord& job = *owned;

  // A 1080p source at 25 pictures a second and 5 Mbit/s, and a smaller job at 1 Mbit/s. The cases
  // change single fields before they call time_base().
  VideoSource() {
    dec->width = 1920;
    dec->height = 1080;
    dec->pix_fmt = AV_PIX_FMT_YUV420P;
    dec->framerate = {25, 1};
    dec->time_base = {1, 25};
    dec->bit_rate = 5000000;
    stream->avg_frame_rate = {25, 1};
    job.video_width = 640;
    job.video_height = 480;
    job.video_bit_rate = 1000000;
  }
  ~VideoSource() { avformat_free_context(format); }
  // Runs the function under test and returns one of its results. It also writes to enc and to job,
  // so some tests call it for that alone and ignore the returned value.
  AVRational time_base() {
    corvane::set_video_encoder_params(enc.get(), dec.get(), stream, codec, job, dec->bit_rate);
    return enc->time_base;
  }
};

// The fraction is printed as it stands, not reduced, so 1001/8008 and 1/8 are different texts
// although they are the same time.
std::string text(AVRational r) { return std::to_string(r.num) + "/" + std::to_string(r.den); }

TEST(FrameRateTable, ChosenRatesGiveTheirTimeBases) {
  // 1001/8008 is exactly 1/8 s, so whole rates up to 30 stay exact over a numerator of 1001.
  // 23.975 and 29.97 become 24000/1001 and 30000/1001, about 23.976 and 29.970 pictures a second.
  const struct {
    double rate;
    const char* time_base;
  } cases[] = {{8.0, "1001/8008"},    {10.0, "1001/10010"}, {15.0, "1001/15015"}, {20.0, "1001/20020"},
               {23.975, "1001/24000"}, {24.0, "1001/24024"}, {25.0, "1001/25025"}, {29.97, "1001/30000"},
               {30.0, "1001/30030"},  {50.0, "1/50"},       {60.0, "1/60"}};
  for (const auto& c : cases) {
    VideoSource source;
    source.job.frame_rate = c.rate;
    EXPECT_EQ(text(source.time_base()), c.time_base) << c.rate;
  }
}

// A rate off the list keeps the decoder's; one on it holds for fast sources too.
TEST(FrameRateTable, RateOffTheListKeepsTheDecodersAndOneOnItHolds) {
  // 12.5 has no entry, and the result is the decoder's 30, not the stream's average of 25. In the
  // second case neither 240 nor 60 matters: 25025/1001 is exactly 25.
  const struct {
    double rate;
    AVRational decoder_rate;
    AVRational average;
    const char* time_base;
    const char* encoder_rate;
  } cases[] = {
      {12.5, {30, 1}, {25, 1}, "1/30", "30/1"},
      {25.0, {240, 1}, {60, 1}, "1001/25025", "25025/1001"},
  };
  for (const auto& c : cases) {
    VideoSource source;
    source.job.frame_rate = c.rate;
    source.dec->framerate = c.decoder_rate;
    source.stream->avg_frame_rate = c.average;
    EXPECT_EQ(text(source.time_base()), c.time_base) << c.rate;
    EXPECT_EQ(text(source.enc->framerate), c.encoder_rate) << c.rate;
  }
}

// Kept at the source's rate, pictures keep their source times: the encoder
// counts in the stream's time base and plans for the decoder's rate.
TEST(SourceFrameRate, TimeBaseIsTheStreamsAndRateTheDecoders) {
  // The job's frame_rate stays as a new JobRecord has it, which stands for the source's rate. Time
  // base and rate are checked apart, since ticks of 1/12800 s say nothing about 25 pictures a
  // second.
  const struct {
    AVRational stream_base;
    AVRational decoder_rate;
    AVRational average;
    const char* time_base;
    const char* rate;
  } cases[] = {
      {{1, 12800}, {25, 1}, {25, 1}, "1/12800", "25/1"},
      {{1, 90000}, {30000, 1001}, {30000, 1001}, "1/90000", "30000/1001"},
      {{1, 1000}, {25, 1}, {1000, 1}, "1/1000", "25/1"},  // a container claiming 1000 per second
      {{1, 1000000000}, {25, 1}, {25, 1}, "1/1000000", "25/1"},  // finer than a microsecond
      {{0, 1}, {25, 1}, {25, 1}, "1/25", "25/1"},         // no stream time base: one tick a picture
      {{1, 1000}, {0, 1}, {24, 1}, "1/1000", "24/1"},     // no decoder rate: the average
  };
  for (const auto& c : cases) {
    VideoSource source;
    source.stream->time_base = c.stream_base;
    source.dec->framerate = c.decoder_rate;
    source.stream->avg_frame_rate = c.average;
    EXPECT_EQ(text(source.time_base()), c.time_base) << text(c.stream_base);
    EXPECT_EQ(text(source.enc->framerate), c.rate) << text(c.stream_base);
  }
}

// The picture size in the encoder and back in the job: an odd target is
// rounded up to even; keeping the source's size takes the decoder's.
TEST(VideoEncoderParams, PictureSizeInJobAndEncoder) {
  // The size is written back to the job as well, so later readers of the job see 642x362 and not
  // the 641x361 asked for. With keep_source_size the job's 640x480 is overwritten by the decoder's
  // size.
  const struct {
    int width, height;
    bool keep_source_size;
    int encoded_width, encoded_height;
  } cases[] = {
      {641, 361, false, 642, 362},
      {640, 480, true, 1920, 1080},
  };
  for (const auto& c : cases) {
    VideoSource source;
    source.job.video_width = c.width;
    source.job.video_height = c.height;
    source.job.keep_source_size = c.keep_source_size;
    source.time_base();
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    EXPECT_EQ(source.enc->width, c.encoded_width);
    EXPECT_EQ(source.enc->height, c.encoded_height);
    EXPECT_EQ(source.job.video_width, c.encoded_width);
    EXPECT_EQ(source.job.video_height, c.encoded_height);
  }
}

TEST(VideoEncoderParams, H264GetsNoBFramesAndTheEncodersFirstPixelFormat) {
  VideoSource source;
  // A 4:2:2 source shows that the format is taken from the encoder and not carried over. The
  // expected value is asked of the codec found at run time, as H.264 encoders differ in what they
  // list first.
  source.dec->pix_fmt = AV_PIX_FMT_YUV422P;
  source.time_base();
  EXPECT_EQ(source.enc->max_b_frames, 0);
  EXPECT_EQ(source.enc->pix_fmt, corvane::first_pixel_format(source.codec));
}

// The job's bit rate, or the source's when the job gives none.
TEST(VideoEncoderParams, BitRateIsTheJobsOrElseTheSources) {
  // Zero stands for no rate given; the 5000000 then comes from the decoder's bit_rate, which
  // time_base() passes as the last argument.
  const struct {
    int job_rate;
    int64_t encoded;
  } cases[] = {{1000000, 1000000}, {0, 5000000}};
  for (const auto& c : cases) {
    VideoSource source;
    source.job.video_bit_rate = c.job_rate;
    source.time_base();
    EXPECT_EQ(source.enc->bit_rate, c.encoded) << c.job_rate;
  }
}

// The plan's lookahead and threads reach libx264 as options it takes.
TEST(VideoEncoderParams, X264TakesThePlansThreadsAndLookahead) {
  // Starts from the plan for 15 processors and turns its lookahead off. The expected text has no
  // sync-lookahead entry for a value of 0, while the rc-lookahead of 0 is written out.
  corvane::ThreadPlan lean = corvane::thread_plan(15);
  lean.sliced_encoder = true;
  lean.sync_lookahead = 0;
  lean.lookahead = 0;
  lean.full_pel_search = true;
  struct Case {
    corvane::ThreadPlan plan;
    const char* params;
  };
  const Case cases[] = {
      {corvane::thread_plan(1), ""},
      {corvane::thread_plan(15), "sync-lookahead=5"},
      {lean, "sliced-threads=1:rc-lookahead=0:subme=0"},
  };
  const AVCodec* x264 = avcodec_find_encoder_by_name("libx264");
  ASSERT_NE(x264, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params);
    EXPECT_EQ(corvane::x264_thread_params(c.plan), c.params);
    // Comparing the text would not show whether the encoder opens with it, so a small real encoder
    // is opened with the same threads and parameters.
    corvane::av::CodecContextPtr enc(avcodec_alloc_context3(x264));
    enc->width = 64;
    enc->height = 64;
    enc->pix_fmt = AV_PIX_FMT_YUV420P;
    enc->time_base = AVRational{1, 25};
    enc->thread_count = c.plan.encoder_threads;
    AVDictionary* options = nullptr;
    if (*c.params) av_dict_set(&options, "x264-params", c.params, 0);
    EXPECT_EQ(avcodec_open2(enc.get(), x264, &options), 0);
    // Opening takes out the entries it used and leaves the others in the dictionary, so what
    // remains has to be freed here.
    av_dict_free(&options);
  }
}

TEST(AudioEncoderParams, AacGetsPlanarFloatStereoAtTheTargetRate) {
  const auto owned = std::make_unique<JobRecord>();
  JobRecord& job = *owned;
  job.audio_sample_rate = 48000;
  job.audio_bit_rate = 128000;
  job.audio_channels = 2;
  corvane::av::CodecContextPtr enc(avcodec_alloc_context3(nullptr));
  corvane::set_audio_encoder_params(enc.get(), avcodec_find_encoder(AV_CODEC_ID_AAC), job);
  EXPECT_EQ(enc->sample_rate, 48000);
  EXPECT_EQ(enc->sample_fmt, AV_SAMPLE_FMT_FLTP);
  // One tick is one sample, so sound stamps count samples: 48000 ticks make a second.
  EXPECT_EQ(text(enc->time_base), "1/48000");
  EXPECT_EQ(enc->bit_rate, 128000);
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  EXPECT_EQ(av_channel_layout_compare(&enc->ch_layout, &stereo), 0);
}

TEST(Letterbox, FitsTheSourceInsideTheTarget) {
  // Sizes and bars are rounded down to even numbers. 720x576 in 640x360 scales to 450x360, and
  // half of the 190 left over is 95, so the left bar is 94. 100x1000 in 642x362 gives 36.2, so 36,
  // and a bar of 303 becomes 302.
  const struct {
    int w, h, tw, th;
    corvane::Letterbox expected;
  } cases[] = {
      {1920, 1080, 640, 480, {640, 360, 0, 60}},
      {720, 576, 640, 360, {450, 360, 94, 0}},
      {320, 240, 320, 240, {320, 240, 0, 0}},
      {320, 240, 320, 320, {320, 240, 0, 40}},
      {321, 241, 322, 242, {322, 240, 0, 0}},
      {100, 1000, 642, 362, {36, 362, 302, 0}},
  };
  for (const auto& c : cases) {
    corvane::Letterbox box;
    ASSERT_TRUE(corvane::compute_letterbox(c.w, c.h, c.tw, c.th, box));
    EXPECT_EQ(box.scaled_width, c.expected.scaled_width) << c.w << "x" << c.h;
    EXPECT_EQ(box.scaled_height, c.expected.scaled_height) << c.w << "x" << c.h;
    EXPECT_EQ(box.pad_left, c.expected.pad_left) << c.w << "x" << c.h;
    EXPECT_EQ(box.pad_top, c.expected.pad_top) << c.w << "x" << c.h;
  }
}

TEST(Letterbox, SourceWithoutAreaIsRefused) {
  // With a width or height of 0 there is no shape to keep, and the function returns false.
  corvane::Letterbox box;
  EXPECT_FALSE(corvane::compute_letterbox(0, 240, 320, 240, box));
  EXPECT_FALSE(corvane::compute_letterbox(320, 0, 320, 240, box));
}

TEST(Progress, PercentOfTheFurtherPositionClampedToRange) {
  EXPECT_EQ(corvane::progress_percent(0, 0, 10), 0);
  // The fraction is cut off, not rounded: 2.59 of 10 s is 25.9 percent and shows 25. The last case
  // has a length of 0, which gives 0 where a division would have no answer.
  EXPECT_EQ(corvane::progress_percent(2.59, 1, 10), 25);
  EXPECT_EQ(corvane::progress_percent(1, 5.5, 10), 55);
  EXPECT_EQ(corvane::progress_percent(12, 0, 10), 100);
  EXPECT_EQ(corvane::progress_percent(-3, -1, 10), 0);
  EXPECT_EQ(corvane::progress_percent(5, 5, 0), 0);
}

TEST(VideoDtsGuard, FarOutStampFollowsTheLastAcceptedOne) {
  corvane::av::PacketPtr packet = corvane::av::make_packet();
  int64_t last = 0;
  packet->dts = packet->pts = 41;
  corvane::guard_video_dts(packet.get(), last);
  EXPECT_EQ(last, 41);
  // An hour in microseconds is past 32 bits.
  packet->dts = packet->pts = 3600000000;
  corvane::guard_video_dts(packet.get(), last);
  EXPECT_EQ(last, 3600000000);
  // A step back from 3600000000 to 41 is accepted and becomes the new last stamp. The jump to
  // 2000000000000 is then refused and replaced by 41 + 1, and the missing stamp after it by 42 +
  // 1.
  packet->dts = packet->pts = 41;
  corvane::guard_video_dts(packet.get(), last);
  packet->dts = packet->pts = 2000000000000;
  corvane::guard_video_dts(packet.get(), last);
  EXPECT_EQ(packet->dts, 42);
  EXPECT_EQ(packet->pts, 42);
  packet->dts = packet->pts = AV_NOPTS_VALUE;
  corvane::guard_video_dts(packet.get(), last);
  EXPECT_EQ(packet->dts, 43);
}

}  // namespace
