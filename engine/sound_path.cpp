/*
 * Turns decoded sound frames of any size into the fixed blocks the audio encoder takes.
 * convert_sound mixes odd layouts to stereo, swaps the resampler when the sound no longer matches
 * it, puts the samples into the slot's FIFO and encodes each whole block; less than a block waits
 * there for the next call. drain_sound comes after the last frame and empties the resampler, then
 * the FIFO. The resampler and its output buffer live in the JobRecord but the buffer's capacity in
 * SoundState, so one job and one state must stay paired across calls.
 */
#include "engine/sound_path.h"

#include <algorithm>

#include "engine/converters.h"
#include "engine/failure_text.h"
#include "engine/sound_mix.h"

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
}

namespace corvane {
namespace {

constexpr int kBlockWhenFree = 1024;  // for encoders that take any frame size

StreamSlot& audio_slot(EngineGlobals& globals) { return globals.stream_slots[globals.audio_stream_index]; }

int block_size(const AVCodecContext* enc) { return enc->frame_size > 0 ? enc->frame_size : kBlockWhenFree; }

int grow_resample_buffer(JobRecord& job, SoundState& state, const AVCodecContext* enc, int samples) {
  // The buffer only grows, so frames of varying size soon stop causing allocations.
  if (samples <= state.buffer_capacity && job.resample_buffer) return 0;
  job.resample_buffer.reset();
  // Cleared before allocating, so that a failure doesn't leave an old capacity beside a missing
  // buffer.
  state.buffer_capacity = 0;
  uint8_t** planes = nullptr;
  const int ret = av_samples_alloc_array_and_samples(&planes, nullptr, enc->ch_layout.nb_channels, samples,
                                                     enc->sample_fmt, 0);
  if (ret < 0) return ret;
  job.resample_buffer.reset(planes);
  state.buffer_capacity = samples;
  return 0;
}

// Converts input (null: what the resampler still holds) into the FIFO.
int resample_into_fifo(JobRecord& job, SoundState& state, StreamSlot& slot, const uint8_t* const* input,
                       int input_samples) {
  SwrContext* swr = job.resampler.get();
  // An upper bound that also counts samples still held from earlier input, so it can exceed what
  // this input alone would give.
  const int room = swr_get_out_samples(swr, input_samples);
  if (room < 0) return room;
  // At least one block is allocated, even when a drain expects little: room for 300 samples with
  // blocks of 1024 still gives 1024.
  int ret = grow_resample_buffer(job, state, slot.encoder.get(), std::max(room, block_size(slot.encoder.get())));
  if (ret < 0) return ret;
  const int converted = swr_convert(swr, job.resample_buffer.get(), state.buffer_capacity,
                                    const_cast<const uint8_t**>(input), input_samples);
  if (converted < 0) return converted;
  // Not an error: the resampler may keep a short input until more arrives. The drain loops take
  // this zero as their end.
  if (converted == 0) return 0;
  ret = av_audio_fifo_write(slot.fifo.get(), reinterpret_cast<void**>(job.resample_buffer.get()), converted);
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
  // Channels are compared by count, not by layout, so two different six-channel layouts pass as
  // the same sound.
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
bool follow_sound_change(JobRecord& job, SoundState& state, StreamSlot& slot, const AVFrame* frame, int& error) {
  // Stays 0 when no resampler can be made, which lets convert_sound tell that case (kErrorNoSound)
  // from a failed drain, whose own code it returns.
  error = 0;
  if (job.resampler) {
    int converted = 0;
    // Drained before the reset below, which would drop the tail of the old sound. The FIFO holds
    // samples in the encoder's format, so old and new sound can follow each other in it.
    do {
      converted = resample_into_fifo(job, state, slot, nullptr, 0);
      if (converted < 0) {
        error = converted;
        return false;
      }
    } while (converted > 0);
  }
  const AVCodecContext* enc = slot.encoder.get();
  job.resampler.reset();
  // Sound that already fits leaves job.resampler null, and convert_sound then writes its planes
  // straight to the FIFO.
  if (matches_encoder(frame, enc)) return true;
  job.resampler =
      make_resampler(frame->ch_layout, frame->sample_rate, static_cast<AVSampleFormat>(frame->format), enc);
  return job.resampler != nullptr;
}

// Sends one frame of samples from the FIFO. A short last frame is padded with
// silence for encoders that take only whole frames.
int encode_block(JobRecord& job, EngineGlobals& globals, StreamSlot& slot, int samples, AVPacket* packet) {
  AVCodecContext* enc = slot.encoder.get();
  // With blocks of 1024 and 300 samples left, a padded frame holds 1024 samples, the last 724 of
  // them silent.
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
    // Silences the whole frame before the read, which then overwrites the first part with real
    // sound.
    av_samples_set_silence(frame->extended_data, 0, frame->nb_samples, enc->ch_layout.nb_channels, enc->sample_fmt);
  }
  ret = av_audio_fifo_read(slot.fifo.get(), reinterpret_cast<void**>(frame->extended_data), samples);
  if (ret < samples) return ret < 0 ? ret : AVERROR(EIO);
  // Counted in samples, which is the encoder's time base.
  frame->pts = slot.next_audio_pts;
  // Advances by the real samples, not the padding: 300 samples in a padded frame of 1024 move the
  // clock by 300.
  slot.next_audio_pts += samples;
  return encode_and_write(job, globals, EncoderTarget{enc, globals.audio_out_index, false}, frame.get(), packet);
}

int encode_whole_blocks(JobRecord& job, EngineGlobals& globals, StreamSlot& slot, AVPacket* packet) {
  const int block = block_size(slot.encoder.get());
  // From 2500 samples in blocks of 1024 this encodes two blocks and leaves 452 in the FIFO.
  while (av_audio_fifo_size(slot.fifo.get()) >= block) {
    const int ret = encode_block(job, globals, slot, block, packet);
    if (ret < 0) return ret;
  }
  return 0;
}

}  // namespace

int convert_sound(JobRecord& job, EngineGlobals& globals, SoundState& state, const AVFrame* decoded,
                  AVPacket* packet) {
  StreamSlot& slot = audio_slot(globals);
  if (needs_even_mix(decoded->ch_layout)) {
    if (!state.mixed) state.mixed = av::make_frame();
    if (!state.mixed) return AVERROR(ENOMEM);
    const int ret = mix_to_stereo(decoded, state.mixed.get());
    if (ret < 0) return ret;
    // From here on the format checks and the resampler see stereo planar float, not the decoder's
    // layout. The state owns the mixed frame and refills it for the next one.
    decoded = state.mixed.get();
  }
  // Without a resampler the samples go to the encoder unconverted, so they must match it exactly;
  // with one, they must match its input side.
  const bool fits = job.resampler ? matches_resampler(decoded, job.resampler.get())
                                  : matches_encoder(decoded, slot.encoder.get());
  if (!fits) {
    int error = 0;
    if (!follow_sound_change(job, state, slot, decoded, error)) return error < 0 ? error : kErrorNoSound;
  }
  if (job.resampler) {
    const int ret = resample_into_fifo(job, state, slot, decoded->extended_data, decoded->nb_samples);
    if (ret < 0) return ret;
  } else {
    const int ret =
        av_audio_fifo_write(slot.fifo.get(), reinterpret_cast<void**>(decoded->extended_data), decoded->nb_samples);
    if (ret < decoded->nb_samples) return ret < 0 ? ret : AVERROR(ENOMEM);
  }
  return encode_whole_blocks(job, globals, slot, packet);
}

int drain_sound(JobRecord& job, EngineGlobals& globals, SoundState& state, AVPacket* packet) {
  StreamSlot& slot = audio_slot(globals);
  if (job.resampler) {
    int converted = 0;
    // A null input makes the resampler give up its delayed samples; it is asked again until
    // nothing comes.
    do {
      converted = resample_into_fifo(job, state, slot, nullptr, 0);
      if (converted < 0) return converted;
    } while (converted > 0);
  }
  int ret = encode_whole_blocks(job, globals, slot, packet);
  if (ret < 0) return ret;
  // Less than one block is left by now, so a single encode_block call, padded if the encoder needs
  // it, empties the FIFO.
  const int rest = av_audio_fifo_size(slot.fifo.get());
  return rest > 0 ? encode_block(job, globals, slot, rest, packet) : 0;
}

}  // namespace corvane
