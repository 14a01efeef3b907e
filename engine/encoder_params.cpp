/*
 * Fills the settings of a video or audio encoder from the job, with the source's decoder and
 * stream supplying what the job leaves open. For video, the pixel format and time base get a first
 * value that later steps may replace, so the order of the steps decides the result. The final
 * picture size is also written back to the job, and the decoder's frame rate may be rewritten on
 * the way.
 */
#include "engine/encoder_params.h"

#include <cstdio>
#include <cstdlib>

namespace corvane {
namespace {

struct RateEntry {
  double frame_rate;
  AVRational time_base;
};

// A time base here is the length of one frame in seconds: 1001/24024 is exactly 1/24, while
// 1001/24000 is slightly longer.
constexpr RateEntry kRateTable[] = {
    {8.0, {1001, 8008}},   {10.0, {1001, 10010}}, {15.0, {1001, 15015}}, {20.0, {1001, 20020}},
    {23.975, {1001, 24000}}, {24.0, {1001, 24024}}, {25.0, {1001, 25025}}, {29.97, {1001, 30000}},
    {30.0, {1001, 30030}}, {50.0, {1, 50}},         {60.0, {1, 60}},
};

constexpr int kFinestRateUnit = 65535;
constexpr int64_t kLowestBitRate = 1000;

// Adding one and clearing the lowest bit rounds odd values up and leaves even ones: 1079 and 1080
// both give 1080.
int even_up(int value) { return (value + 1) & ~1; }

// Time base of a source kept at its own rate.
AVRational source_time_base(AVCodecContext* dec, const AVStream* stream) {
  // This changes the decoder's own field, so the caller's later check of dec->framerate sees the
  // rewritten rate.
  if (dec->framerate.num > kFinestRateUnit) {
    dec->framerate = AVRational{rate_in_hundredths(dec->framerate.num, dec->framerate.den), 100};
  }
  const AVRational avg = stream->avg_frame_rate;
  if (avg.num == 0 || avg.den == 0) return av_inv_q(dec->framerate);
  AVRational time_base = av_inv_q(avg);
  if (time_base.den > kFinestRateUnit) {
    // The inverted rate's den/num is frames per second again. An average of 100000/4000 inverts to
    // 4000/100000, whose denominator is over the limit; the rate 25.00 becomes 2500, giving
    // 100/2500.
    time_base = AVRational{100, rate_in_hundredths(time_base.den, time_base.num)};
  }
  return time_base;
}

}  // namespace

bool table_time_base(double frame_rate, AVRational& time_base) {
  for (const RateEntry& entry : kRateTable) {
    // The match is exact, so 23.976 does not find the 23.975 entry. Without a match time_base is
    // left untouched.
    if (entry.frame_rate == frame_rate) {
      time_base = entry.time_base;
      return true;
    }
  }
  return false;
}

int rate_in_hundredths(int num, int den) {
  const float rate = static_cast<float>(num) / static_cast<float>(den);
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", rate);
  return static_cast<int>(std::strtod(text, nullptr) * 100);
}

AVPixelFormat first_pixel_format(const AVCodec* codec) {
#if LIBAVCODEC_VERSION_INT >= AV_VERSION_INT(61, 13, 100)
  const void* formats = nullptr;
  int count = 0;
  // A null list means the encoder states no restriction, which is reported as AV_PIX_FMT_NONE,
  // like a failed query.
  if (avcodec_get_supported_config(nullptr, codec, AV_CODEC_CONFIG_PIX_FORMAT, 0, &formats, &count) >= 0 &&
      formats && count > 0) {
    return static_cast<const AVPixelFormat*>(formats)[0];
  }
  return AV_PIX_FMT_NONE;
#else
  return codec->pix_fmts ? codec->pix_fmts[0] : AV_PIX_FMT_NONE;
#endif
}

AVSampleFormat first_sample_format(const AVCodec* codec) {
#if LIBAVCODEC_VERSION_INT >= AV_VERSION_INT(61, 13, 100)
  const void* formats = nullptr;
  int count = 0;
  if (avcodec_get_supported_config(nullptr, codec, AV_CODEC_CONFIG_SAMPLE_FORMAT, 0, &formats, &count) >= 0 &&
      formats && count > 0) {
    return static_cast<const AVSampleFormat*>(formats)[0];
  }
  return AV_SAMPLE_FMT_NONE;
#else
  return codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_NONE;
#endif
}

void set_video_encoder_params(AVCodecContext* enc, AVCodecContext* dec, const AVStream* stream,
                              const AVCodec* codec, JobRecord& job) {
  enc->sample_aspect_ratio = dec->sample_aspect_ratio;
  enc->pix_fmt = dec->pix_fmt;
  enc->time_base = av_inv_q(dec->framerate);
  enc->codec_type = AVMEDIA_TYPE_VIDEO;
  enc->width = job.video_width;
  enc->height = job.video_height;
  if (job.keep_source_size) {
    enc->width = job.video_width = dec->width;
    enc->height = job.video_height = dec->height;
  }
  // 4:2:0 pictures halve both dimensions for colour, so odd sizes are rounded up. The job gets the
  // same numbers to keep it in step with the encoder.
  enc->width = job.video_width = even_up(enc->width);
  enc->height = job.video_height = even_up(enc->height);
  enc->bit_rate = job.video_bit_rate != 0 ? job.video_bit_rate : dec->bit_rate;
  // Below one kbit/s (a still, a slideshow) the encoder's own quality mode
  // does better than a rate it would round to nothing.
  if (enc->bit_rate < kLowestBitRate) enc->bit_rate = 0;
  const AVPixelFormat listed = first_pixel_format(codec);
  // Without a listed format the decoder's, set above, stays.
  if (listed != AV_PIX_FMT_NONE) enc->pix_fmt = listed;
  if (codec->id == AV_CODEC_ID_H264) enc->max_b_frames = 0;

  // A rate of 0 means the source's own; it has no table entry, so the lookup below leaves this
  // value alone.
  if (job.frame_rate == 0) enc->time_base = source_time_base(dec, stream);
  AVRational listed_base{};
  if (table_time_base(job.frame_rate, listed_base)) enc->time_base = listed_base;

  // A source reporting more than 100 frames per second is usually a field or
  // tick rate: its average rate is the truer one.
  const AVRational avg = stream->avg_frame_rate;
  // The division drops the fraction: 120000/1001 counts as 119 and qualifies, while 100/1 does
  // not.
  if (dec->time_base.den != 0 && dec->framerate.den != 0 && dec->framerate.num / dec->framerate.den > 100 &&
      avg.num != 0 && avg.den != 0) {
    enc->time_base = av_inv_q(avg);
  }
}

void set_audio_encoder_params(AVCodecContext* enc, const AVCodec* codec, const JobRecord& job) {
  enc->sample_rate = job.audio_sample_rate;
  enc->sample_fmt = first_sample_format(codec);
  // One tick is one sample, so timestamps can be counted in samples.
  enc->time_base = AVRational{1, job.audio_sample_rate};
  enc->codec_type = AVMEDIA_TYPE_AUDIO;
  enc->bit_rate = job.audio_bit_rate;
  if (codec->id == AV_CODEC_ID_AAC) enc->sample_fmt = AV_SAMPLE_FMT_FLTP;
  // The default call overwrites the layout without freeing it, so whatever it held is released
  // first.
  av_channel_layout_uninit(&enc->ch_layout);
  av_channel_layout_default(&enc->ch_layout, job.audio_channels);
}

}  // namespace corvane
