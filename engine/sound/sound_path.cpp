#include "engine/sound/sound_path.h"

#include <algorithm>
#include <vector>

#include "engine/run/failure_text.h"
#include "engine/sound/resampler.h"
#include "engine/sound/sound_mix.h"
#include "engine/timing/sound_timeline.h"
#include "engine/timing/timeline.h"

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
}

namespace corvane {
namespace {

constexpr int kBlockWhenFree = 1024;  // for encoders that take any frame size

int block_size(const AVCodecContext* enc) { return enc->frame_size > 0 ? enc->frame_size : kBlockWhenFree; }

int grow_resample_buffer(SoundState& state, const AVCodecContext* enc, int samples) {
  if (samples <= state.buffer_capacity && state.buffer) return 0;
  state.buffer.reset();
  state.buffer_capacity = 0;
  uint8_t** planes = nullptr;
  const int ret = av_samples_alloc_array_and_samples(&planes, nullptr, enc->ch_layout.nb_channels, samples,
                                                     enc->sample_fmt, 0);
  if (ret < 0) return ret;
  state.buffer.reset(planes);
  state.buffer_capacity = samples;
  return 0;
}

// Converts input (null: what the resampler still holds) into the FIFO.
int resample_into_fifo(SoundState& state, StreamSlot& slot, const uint8_t* const* input,
                       int input_samples) {
  SwrContext* swr = state.resampler.get();
  const int room = swr_get_out_samples(swr, input_samples);
  if (room < 0) return room;
  int ret = grow_resample_buffer(state, slot.encoder.get(), std::max(room, block_size(slot.encoder.get())));
  if (ret < 0) return ret;
  const int converted = swr_convert(swr, state.buffer.get(), state.buffer_capacity,
                                    const_cast<const uint8_t**>(input), input_samples);
  if (converted < 0) return converted;
  if (converted == 0) return 0;
  const AVCodecContext* enc = slot.encoder.get();
  // Only a mix of more channels into fewer can pass full scale; sound that
  // keeps its channels keeps its peaks.
  if (state.mixing_down) {
    state.guard.apply(state.buffer.get(), converted, enc->ch_layout.nb_channels, enc->sample_fmt, enc->sample_rate);
  }
  ret = av_audio_fifo_write(slot.fifo.get(), reinterpret_cast<void**>(state.buffer.get()), converted);
  if (ret < converted) return ret < 0 ? ret : AVERROR(ENOMEM);
  return converted;
}

// The sound the resampler was made for. The decoder's own fields are no
// guide: they follow the latest decoded frame, on the other thread.
bool matches_resampler(const AVFrame* frame, SwrContext* swr) {
  int64_t rate = 0;
  AVSampleFormat format = AV_SAMPLE_FMT_NONE;
  AVChannelLayout layout{};
  if (av_opt_get_int(swr, "in_sample_rate", 0, &rate) < 0 ||
      av_opt_get_sample_fmt(swr, "in_sample_fmt", 0, &format) < 0 ||
      av_opt_get_chlayout(swr, "in_chlayout", 0, &layout) < 0) {
    return false;
  }
  const bool same = frame->ch_layout.nb_channels == layout.nb_channels && frame->format == format &&
                    frame->sample_rate == rate;
  av_channel_layout_uninit(&layout);
  return same;
}

bool matches_encoder(const AVFrame* frame, const AVCodecContext* enc) {
  return frame->ch_layout.nb_channels == enc->ch_layout.nb_channels && frame->format == enc->sample_fmt &&
         frame->sample_rate == enc->sample_rate;
}

// The sound changed its channels, rate or format mid-stream (a broadcast
// switching between stereo and surround, a damaged header): what the old
// resampler still holds goes to the FIFO, then a resampler for the new sound
// takes over. False when the frame can be handled by none.
bool follow_sound_change(SoundState& state, StreamSlot& slot, const AVFrame* frame, int& error) {
  error = 0;
  if (state.resampler) {
    int converted = 0;
    do {
      converted = resample_into_fifo(state, slot, nullptr, 0);
      if (converted < 0) {
        error = converted;
        return false;
      }
    } while (converted > 0);
  }
  const AVCodecContext* enc = slot.encoder.get();
  state.resampler.reset();
  if (matches_encoder(frame, enc)) return true;
  state.resampler =
      make_resampler(frame->ch_layout, frame->sample_rate, static_cast<AVSampleFormat>(frame->format), enc);
  return state.resampler != nullptr;
}

// Sends one frame of samples from the FIFO. A short last frame is padded with
// silence for encoders that take only whole frames.
int encode_block(JobRecord& job, EngineGlobals& globals, StreamSlot& slot, int samples, AVPacket* packet) {
  AVCodecContext* enc = slot.encoder.get();
  const bool pad = samples < block_size(enc) &&
                   !(enc->codec->capabilities & (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE));
  av::FramePtr frame = av::make_frame();
  if (!frame) return AVERROR(ENOMEM);
  frame->nb_samples = pad ? block_size(enc) : samples;
  int ret = av_channel_layout_copy(&frame->ch_layout, &enc->ch_layout);
  if (ret < 0) return ret;
  frame->format = enc->sample_fmt;
  frame->sample_rate = enc->sample_rate;
  ret = av_frame_get_buffer(frame.get(), 0);
  if (ret < 0) return ret;
  if (pad) {
    av_samples_set_silence(frame->extended_data, 0, frame->nb_samples, enc->ch_layout.nb_channels, enc->sample_fmt);
  }
  ret = av_audio_fifo_read(slot.fifo.get(), reinterpret_cast<void**>(frame->extended_data), samples);
  if (ret < samples) return ret < 0 ? ret : AVERROR(EIO);
  // Counted in samples, which is the encoder's time base.
  frame->pts = slot.next_audio_pts;
  slot.next_audio_pts += samples;
  return encode_and_write(job, globals, EncoderTarget{enc, slot.out_index, false}, frame.get(), packet);
}

int encode_whole_blocks(JobRecord& job, EngineGlobals& globals, StreamSlot& slot, AVPacket* packet) {
  const int block = block_size(slot.encoder.get());
  while (av_audio_fifo_size(slot.fifo.get()) >= block) {
    const int ret = encode_block(job, globals, slot, block, packet);
    if (ret < 0) return ret;
  }
  return 0;
}

// Puts samples laid out as the decoded sound is into the FIFO, through the
// resampler when there is one.
int push_samples(SoundState& state, StreamSlot& slot, const uint8_t* const* data, int samples) {
  if (state.resampler) {
    const int ret = resample_into_fifo(state, slot, data, samples);
    return ret < 0 ? ret : 0;
  }
  const int ret = av_audio_fifo_write(slot.fifo.get(), reinterpret_cast<void**>(const_cast<uint8_t**>(data)), samples);
  return ret < samples ? (ret < 0 ? ret : AVERROR(ENOMEM)) : 0;
}

// Where the decoded sound goes against the samples before it.
SoundPlacement place_frame(const EngineGlobals& globals, const SoundState& state, StreamSlot& slot,
                           const AVFrame* decoded, SwrContext* resampler) {
  const int64_t stamp = decoded->best_effort_timestamp;
  if (stamp == AV_NOPTS_VALUE) return SoundPlacement{};
  const AVCodecContext* enc = slot.encoder.get();
  const AVRational out_base{1, enc->sample_rate};
  const AVRational in_base = globals.input_context->streams[state.stream_index]->time_base;
  const int64_t start = timeline_ticks(globals.timeline, stamp, in_base, out_base);
  int64_t next = slot.next_audio_pts + av_audio_fifo_size(slot.fifo.get());
  if (resampler) next += swr_get_delay(resampler, enc->sample_rate);
  // The first sound is put exactly at its time; later ones only when they are
  // more than a frame out.
  const int64_t tolerance = state.started ? block_size(enc) : 0;
  return place_sound(start, next, tolerance, fill_limit_ticks(globals.timeline, out_base));
}

// Output samples of silence, made in the decoded sound's layout so that they
// take the same way as the sound, and encoded as they fill whole frames.
int write_silence(JobRecord& job, EngineGlobals& globals, SoundState& state, StreamSlot& slot,
                  const AVFrame* decoded, int64_t output_samples, AVPacket* packet) {
  constexpr int kSilenceChunk = 4096;
  const AVSampleFormat format = static_cast<AVSampleFormat>(decoded->format);
  const int channels = decoded->ch_layout.nb_channels;
  int64_t left = state.resampler ? av_rescale(output_samples, decoded->sample_rate, slot.encoder->sample_rate)
                               : output_samples;
  uint8_t** raw = nullptr;
  int ret = av_samples_alloc_array_and_samples(&raw, nullptr, channels, kSilenceChunk, format, 0);
  if (ret < 0) return ret;
  av::SamplePlanesPtr silence(raw);
  av_samples_set_silence(silence.get(), 0, kSilenceChunk, channels, format);
  while (left > 0) {
    const int samples = static_cast<int>(std::min<int64_t>(left, kSilenceChunk));
    ret = push_samples(state, slot, silence.get(), samples);
    if (ret >= 0) ret = encode_whole_blocks(job, globals, slot, packet);
    if (ret < 0) return ret;
    left -= samples;
  }
  return 0;
}

// Plane pointers of a frame past its first `skip` samples.
std::vector<const uint8_t*> planes_after(const AVFrame* frame, int skip) {
  const AVSampleFormat format = static_cast<AVSampleFormat>(frame->format);
  const int channels = frame->ch_layout.nb_channels;
  const bool planar = av_sample_fmt_is_planar(format);
  const size_t step = static_cast<size_t>(av_get_bytes_per_sample(format)) * (planar ? 1 : channels) * skip;
  std::vector<const uint8_t*> planes(planar ? channels : 1);
  for (size_t i = 0; i < planes.size(); ++i) planes[i] = frame->extended_data[i] + step;
  return planes;
}

// How many of the frame's samples come before the stream's end, as its
// container declares it: a last packet shorter than its codec's frame
// decodes to a whole frame, whose rest is padding.
int samples_before_end(const EngineGlobals& globals, const SoundState& state, const AVFrame* decoded) {
  const AVFormatContext* input = globals.input_context.get();
  const AVStream* stream = input->streams[state.stream_index];
  const int64_t stamp = decoded->best_effort_timestamp;
  if (input->duration_estimation_method != AVFMT_DURATION_FROM_STREAM || stream->duration == AV_NOPTS_VALUE ||
      stamp == AV_NOPTS_VALUE || decoded->sample_rate <= 0) {
    return decoded->nb_samples;
  }
  const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
  const int64_t left = start + stream->duration - stamp;
  if (left <= 0) return decoded->nb_samples;  // wholly past it: the declared end is wrong
  const int64_t samples = av_rescale_q(left, stream->time_base, AVRational{1, decoded->sample_rate});
  return static_cast<int>(std::min<int64_t>(samples, decoded->nb_samples));
}

}  // namespace

SoundState start_sound(const EngineGlobals& globals, int index) {
  SoundState state;
  state.stream_index = index;
  if (index >= 0) state.resampler = sound_resampler(globals.stream_slots[index]);
  return state;
}

int convert_sound(JobRecord& job, EngineGlobals& globals, SoundState& state, const AVFrame* decoded,
                  AVPacket* packet) {
  StreamSlot& slot = globals.stream_slots[state.stream_index];
  if (needs_even_mix(decoded->ch_layout)) {
    if (!state.mixed) state.mixed = av::make_frame();
    if (!state.mixed) return AVERROR(ENOMEM);
    const int ret = mix_to_stereo(decoded, state.mixed.get());
    if (ret < 0) return ret;
    AVFrame* mixed = state.mixed.get();
    state.guard.apply(mixed->extended_data, mixed->nb_samples, mixed->ch_layout.nb_channels,
                      static_cast<AVSampleFormat>(mixed->format), mixed->sample_rate);
    decoded = mixed;
  }
  const bool fits = state.resampler ? matches_resampler(decoded, state.resampler.get())
                                  : matches_encoder(decoded, slot.encoder.get());
  if (!fits) {
    int error = 0;
    if (!follow_sound_change(state, slot, decoded, error)) return error < 0 ? error : kErrorNoSound;
  }
  state.mixing_down = decoded->ch_layout.nb_channels > slot.encoder->ch_layout.nb_channels;
  const SoundPlacement placement = place_frame(globals, state, slot, decoded, state.resampler.get());
  if (placement.silence > 0) {
    const int ret = write_silence(job, globals, state, slot, decoded, placement.silence, packet);
    if (ret < 0) return ret;
  }
  const int64_t skip = state.resampler ? av_rescale(placement.trim, decoded->sample_rate, slot.encoder->sample_rate)
                                     : placement.trim;
  const int end = samples_before_end(globals, state, decoded);
  if (skip >= end) return 0;  // wholly before time 0, under sound already placed or padding
  // The first sound put (not one wholly left out before it) is placed exactly.
  state.started = true;
  const int ret = push_samples(state, slot, planes_after(decoded, static_cast<int>(skip)).data(),
                               end - static_cast<int>(skip));
  if (ret < 0) return ret;
  return encode_whole_blocks(job, globals, slot, packet);
}

int drain_sound(JobRecord& job, EngineGlobals& globals, SoundState& state, AVPacket* packet) {
  StreamSlot& slot = globals.stream_slots[state.stream_index];
  int ret = 0;
  if (state.resampler) {
    int converted = 0;
    do {
      converted = resample_into_fifo(state, slot, nullptr, 0);
    } while (converted > 0);
    ret = converted;
  }
  if (ret >= 0) ret = encode_whole_blocks(job, globals, slot, packet);
  const int rest = av_audio_fifo_size(slot.fifo.get());
  if (ret >= 0 && rest > 0) ret = encode_block(job, globals, slot, rest, packet);
  // Even after a failure the encoder gives up what it holds, so the file ends cleanly.
  const int flushed = encode_and_write(job, globals, EncoderTarget{slot.encoder.get(), slot.out_index, false},
                                       nullptr, packet);
  return ret < 0 ? ret : flushed;
}

}  // namespace corvane
