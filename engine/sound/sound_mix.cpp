/*
 * Folds sound of many channels into stereo by adding the channels at one equal gain and writing
 * the sum to both sides. A caller asks needs_even_mix whether a frame must go this way before it
 * meets the resampler; mix_to_stereo then refills the caller's frame, reading samples through
 * sample_at as floats. Nothing is kept between calls.
 */
#include "engine/sound/sound_mix.h"

#include <cmath>

extern "C" {
#include <libavutil/samplefmt.h>
}

namespace corvane {
namespace {

// The most channels the resampler builds a matrix for.
constexpr int kResamplerChannels = 64;

// One sample as a float of full scale 1.
float sample_at(const uint8_t* data, AVSampleFormat format, size_t position) {
  switch (format) {
    case AV_SAMPLE_FMT_U8:
      // Unsigned bytes rest at 128, so 0 becomes -1 and 255 about 0.992.
      return (data[position] - 128) / 128.0f;
    case AV_SAMPLE_FMT_S16:
      return reinterpret_cast<const int16_t*>(data)[position] / 32768.0f;
    case AV_SAMPLE_FMT_S32:
      return static_cast<float>(reinterpret_cast<const int32_t*>(data)[position] / 2147483648.0);
    case AV_SAMPLE_FMT_S64:
      return static_cast<float>(static_cast<double>(reinterpret_cast<const int64_t*>(data)[position]) /
                                9223372036854775808.0);
    case AV_SAMPLE_FMT_FLT:
      return reinterpret_cast<const float*>(data)[position];
    case AV_SAMPLE_FMT_DBL:
      return static_cast<float>(reinterpret_cast<const double*>(data)[position]);
    default:
      // Planar formats would land here too, so the caller passes the packed counterpart.
      return 0;
  }
}

}  // namespace

bool needs_even_mix(const AVChannelLayout& layout) {
  if (layout.nb_channels > kResamplerChannels) return true;
  if (layout.order != AV_CHANNEL_ORDER_UNSPEC) return false;
  AVChannelLayout usual{};
  av_channel_layout_default(&usual, layout.nb_channels);
  // The default call leaves the order unspecified when it knows no layout for the count.
  const bool none = usual.order == AV_CHANNEL_ORDER_UNSPEC;
  av_channel_layout_uninit(&usual);
  return none;
}

int mix_to_stereo(const AVFrame* in, AVFrame* out) {
  const int channels = in->ch_layout.nb_channels;
  const AVSampleFormat format = static_cast<AVSampleFormat>(in->format);
  if (channels <= 0 || in->nb_samples <= 0) return AVERROR(EINVAL);
  av_frame_unref(out);
  int ret = av_frame_copy_props(out, in);  // its time stamps
  if (ret < 0) return ret;
  out->nb_samples = in->nb_samples;
  out->format = AV_SAMPLE_FMT_FLTP;
  out->sample_rate = in->sample_rate;
  const AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  ret = av_channel_layout_copy(&out->ch_layout, &stereo);
  if (ret < 0) return ret;
  // Sizes the planes from the sample count, format and layout, so those are set first.
  ret = av_frame_get_buffer(out, 0);
  if (ret < 0) return ret;
  const bool planar = av_sample_fmt_is_planar(format) != 0;
  const AVSampleFormat packed = av_get_packed_sample_fmt(format);
  auto* left = reinterpret_cast<float*>(out->extended_data[0]);
  auto* right = reinterpret_cast<float*>(out->extended_data[1]);
  // Unrelated channels of one level add up to that level: the mix is as loud
  // as each channel heard alone.
  const float gain = 1 / std::sqrt(static_cast<float>(channels));
  for (int i = 0; i < in->nb_samples; ++i) {
    float sum = 0;
    for (int c = 0; c < channels; ++c) {
      // Planar sound has a plane per channel; packed sound interleaves them in plane 0, so with 10
      // channels sample 3 of channel 2 sits at 3 * 10 + 2 = 32.
      sum += planar ? sample_at(in->extended_data[c], packed, i)
                    : sample_at(in->extended_data[0], packed, static_cast<size_t>(i) * channels + c);
    }
    // With 16 channels the gain is 0.25, so 16 full-scale samples in step come out as 4.0.
    left[i] = right[i] = sum * gain;
  }
  return 0;
}

}  // namespace corvane
