/*
 * Decides whether a slot's sound needs converting between decoder and encoder, and builds the
 * libswresample context that does it. sound_resampler makes the decision and leaves the building
 * to make_resampler, which also serves sound whose format is not the decoder's own.
 */
#include "engine/sound/resampler.h"

#include "engine/sound/sound_mix.h"

extern "C" {
#include <libavutil/opt.h>
}

namespace corvane {
namespace {

// A layout of bare channel count becomes the usual layout for that count.
AVChannelLayout known_layout(const AVChannelLayout& layout) {
  AVChannelLayout known{};
  // An unspecified order says how many channels there are but not which, so the mix could not be
  // worked out; 2 channels become stereo.
  if (layout.order == AV_CHANNEL_ORDER_UNSPEC) {
    av_channel_layout_default(&known, layout.nb_channels);
  } else {
    av_channel_layout_copy(&known, &layout);
  }
  return known;
}

}  // namespace

av::SwrPtr sound_resampler(const StreamSlot& slot) {
  const AVCodecContext* dec = slot.decoder.get();
  const AVCodecContext* enc = slot.encoder.get();
  if (!dec || !enc) return nullptr;
  // Such sound is mixed into stereo first; its resampler follows the mix.
  if (needs_even_mix(dec->ch_layout)) return nullptr;
  if (dec->sample_rate == enc->sample_rate && dec->ch_layout.nb_channels == enc->ch_layout.nb_channels &&
      dec->sample_fmt == enc->sample_fmt) {
    return nullptr;
  }
  return make_resampler(dec->ch_layout, dec->sample_rate, dec->sample_fmt, enc);
}

av::SwrPtr make_resampler(const AVChannelLayout& layout, int sample_rate, AVSampleFormat format,
                          const AVCodecContext* enc) {
  av::SwrPtr resampler(swr_alloc());
  if (!resampler) return nullptr;
  AVChannelLayout in_layout = known_layout(layout);
  SwrContext* swr = resampler.get();
  av_opt_set_chlayout(swr, "in_chlayout", &in_layout, 0);
  av_opt_set_int(swr, "in_sample_rate", sample_rate, 0);
  av_opt_set_sample_fmt(swr, "in_sample_fmt", format, 0);
  av_opt_set_chlayout(swr, "out_chlayout", &enc->ch_layout, 0);
  av_opt_set_int(swr, "out_sample_rate", enc->sample_rate, 0);
  av_opt_set_sample_fmt(swr, "out_sample_fmt", enc->sample_fmt, 0);
  // The option setter copied the layout, so this local copy is released before swr_init and its
  // early return.
  av_channel_layout_uninit(&in_layout);
  if (swr_init(swr) < 0) return nullptr;
  return resampler;
}

}  // namespace corvane
