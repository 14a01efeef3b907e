#include "engine/output/encoder_params.h"

#include <algorithm>

#include "engine/input/source_rate.h"
#include "engine/picture/scaler.h"

namespace corvane {
namespace {

struct RateEntry {
  double frame_rate;
  AVRational time_base;
};

constexpr RateEntry kRateTable[] = {
    {8.0, {1001, 8008}},   {10.0, {1001, 10010}}, {15.0, {1001, 15015}}, {20.0, {1001, 20020}},
    {23.975, {1001, 24000}}, {24.0, {1001, 24024}}, {25.0, {1001, 25025}}, {29.97, {1001, 30000}},
    {30.0, {1001, 30030}}, {50.0, {1, 50}},         {60.0, {1, 60}},
};

constexpr int64_t kLowestBitRate = 1000;
constexpr int64_t kLowRateBufferSeconds = 4;
constexpr AVRational kFallbackTimeBase{1, 90000};
// Finer source time bases (a nanosecond Matroska clock) are held in
// microseconds, which still keeps every picture apart and leaves the encoder's
// time stamps far from the range the packet guard takes for broken.
constexpr AVRational kFinestTimeBase{1, 1000000};
constexpr AVRational kUsualRate{25, 1};

int even_up(int value) { return (value + 1) & ~1; }

bool valid(AVRational q) { return q.num > 0 && q.den > 0; }

// Kept at its own rate, every picture keeps its source time: the stream's
// own time base holds each of them.
AVRational source_time_base(const AVCodecContext* dec, const AVStream* stream) {
  if (valid(stream->time_base)) {
    return av_cmp_q(stream->time_base, kFinestTimeBase) < 0 ? kFinestTimeBase : stream->time_base;
  }
  return valid(dec->framerate) ? av_inv_q(dec->framerate) : kFallbackTimeBase;
}

// The rate the encoder's rate control plans for when pictures keep their
// source times.
AVRational nominal_rate(const AVCodecContext* dec, const AVStream* stream) {
  if (valid(dec->framerate)) return dec->framerate;
  return valid(stream->avg_frame_rate) ? stream->avg_frame_rate : kUsualRate;
}

// How many times the source's picture area the output's is, at least 1.
double enlargement(const AVCodecContext* dec, const AVCodecContext* enc) {
  const double source = static_cast<double>(dec->width) * dec->height;
  const double output = static_cast<double>(enc->width) * enc->height;
  return source > 0 && output > source ? output / source : 1;
}

// The output's pixel shape and colour tags.
void describe_picture(AVCodecContext* enc, const AVCodecContext* dec, const AVStream* stream, const JobRecord& job) {
  SourcePicture source = stream_picture(job, stream, dec);
  if (source.format == AV_PIX_FMT_NONE) source.format = AV_PIX_FMT_YUV420P;
  enc->sample_aspect_ratio = output_sample_aspect(job, source, enc->width, enc->height);
  const bool converted = needs_scaling(job, source, enc->pix_fmt) || high_dynamic_range(source.colour);
  tag_encoder(enc, output_colour(source.colour, source.format, enc->height, converted));
}

}  // namespace

bool table_time_base(double frame_rate, AVRational& time_base) {
  for (const RateEntry& entry : kRateTable) {
    if (entry.frame_rate == frame_rate) {
      time_base = entry.time_base;
      return true;
    }
  }
  return false;
}

#if LIBAVCODEC_VERSION_INT >= AV_VERSION_INT(61, 13, 100)
namespace {
// The first entry of the codec's supported list of config; none when it has no list.
template <typename Format>
Format first_supported(const AVCodec* codec, AVCodecConfig config, Format none) {
  const void* formats = nullptr;
  int count = 0;
  if (avcodec_get_supported_config(nullptr, codec, config, 0, &formats, &count) >= 0 && formats && count > 0) {
    return static_cast<const Format*>(formats)[0];
  }
  return none;
}
}  // namespace
#endif

AVPixelFormat first_pixel_format(const AVCodec* codec) {
#if LIBAVCODEC_VERSION_INT >= AV_VERSION_INT(61, 13, 100)
  return first_supported(codec, AV_CODEC_CONFIG_PIX_FORMAT, AV_PIX_FMT_NONE);
#else
  return codec->pix_fmts ? codec->pix_fmts[0] : AV_PIX_FMT_NONE;
#endif
}

AVSampleFormat first_sample_format(const AVCodec* codec) {
#if LIBAVCODEC_VERSION_INT >= AV_VERSION_INT(61, 13, 100)
  return first_supported(codec, AV_CODEC_CONFIG_SAMPLE_FORMAT, AV_SAMPLE_FMT_NONE);
#else
  return codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_NONE;
#endif
}

void set_video_encoder_params(AVCodecContext* enc, const AVCodecContext* dec, const AVStream* stream,
                              const AVCodec* codec, JobRecord& job, int64_t source_rate) {
  enc->pix_fmt = dec->pix_fmt;
  enc->time_base = av_inv_q(valid(dec->framerate) ? dec->framerate : kUsualRate);
  enc->codec_type = AVMEDIA_TYPE_VIDEO;
  enc->width = job.video_width;
  enc->height = job.video_height;
  if (job.keep_source_size) {
    enc->width = job.video_width = dec->width;
    enc->height = job.video_height = dec->height;
  }
  enc->width = job.video_width = even_up(enc->width);
  enc->height = job.video_height = even_up(enc->height);
  enc->bit_rate = job.video_bit_rate != 0 ? job.video_bit_rate : source_rate;
  // Below one kbit/s (a still, a slideshow) the encoder's own quality mode
  // does better than a rate it would round to nothing.
  if (enc->bit_rate < kLowestBitRate) enc->bit_rate = 0;
  // Aiming at a source rate that is low for the picture, the encoder would
  // start from a blur and take seconds to reach it: its quality mode, held
  // under the source's rate, shows the picture from the first frame. An
  // enlarged picture is judged at its new size, and the rate it is held under
  // grows with its area.
  const double enlarged = enlargement(dec, enc);
  const bool larger = enlarged > 1;
  if (job.video_bit_rate == 0 && low_rate_for_size(enc->bit_rate, larger ? enc->width : dec->width,
                                                   larger ? enc->height : dec->height, nominal_rate(dec, stream))) {
    enc->rc_max_rate = static_cast<int64_t>(static_cast<double>(enc->bit_rate) * enlarged);
    enc->rc_buffer_size = static_cast<int>(std::min<int64_t>(enc->rc_max_rate * kLowRateBufferSeconds, INT32_MAX));
    enc->bit_rate = 0;
  }
  const AVPixelFormat listed = first_pixel_format(codec);
  if (listed != AV_PIX_FMT_NONE) enc->pix_fmt = listed;
  if (codec->id == AV_CODEC_ID_H264) enc->max_b_frames = 0;
  describe_picture(enc, dec, stream, job);

  // A chosen rate is a constant rate at the table's time base (a rate off
  // the table keeps the decoder's); the source's rate keeps the source times.
  AVRational listed_base{};
  if (job.frame_rate == 0) {
    enc->time_base = source_time_base(dec, stream);
    enc->framerate = nominal_rate(dec, stream);
  } else {
    if (table_time_base(job.frame_rate, listed_base)) enc->time_base = listed_base;
    enc->framerate = av_inv_q(enc->time_base);
  }
}

void set_audio_encoder_params(AVCodecContext* enc, const AVCodec* codec, const JobRecord& job) {
  enc->sample_rate = job.audio_sample_rate;
  enc->sample_fmt = first_sample_format(codec);
  enc->time_base = AVRational{1, job.audio_sample_rate};
  enc->codec_type = AVMEDIA_TYPE_AUDIO;
  enc->bit_rate = job.audio_bit_rate;
  if (codec->id == AV_CODEC_ID_AAC) enc->sample_fmt = AV_SAMPLE_FMT_FLTP;
  av_channel_layout_uninit(&enc->ch_layout);
  av_channel_layout_default(&enc->ch_layout, job.audio_channels);
}

}  // namespace corvane
