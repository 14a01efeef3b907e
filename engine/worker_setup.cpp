/*
 * Prepares one batch entry in steps that build on each other through EngineGlobals: reset, input,
 * decoders, output context, output streams with their encoders, output file and, once the header
 * is written, the tools of the packet loop. A slot's decoder decides what becomes of its stream:
 * without one there is no output stream, with an audio or video one the stream is encoded again,
 * and other kinds are copied. A step that fails leaves what was built so far in the globals for
 * the caller to release.
 */
#include "engine/worker_setup.h"

#include <cstdio>

#include "engine/converters.h"
#include "engine/encoder_params.h"
#include "engine/output_names.h"
#include "engine/rotation.h"
#include "engine/stream_rules.h"
#include "engine/timeline.h"

extern "C" {
#include <libavutil/cpu.h>
#include <libavutil/imgutils.h>
}

namespace corvane {
namespace {

bool kept_for_worker(const AVStream* stream, unsigned stream_count) {
  return !excluded_stream(stream) && stream->codecpar->codec_type != AVMEDIA_TYPE_DATA &&
         !cover_picture(stream, stream_count);
}

// Fills the stream's slot and notes which streams are converted. A later video stream replaces an
// earlier one, while the first audio stream stays: with video 0, audio 1, audio 2 and video 3, the
// indexes end as 3 and 1. A codec without a decoder is no error; its slot just stays empty.
int open_decoder(EngineGlobals& globals, unsigned index) {
  AVFormatContext* input = globals.input_context.get();
  AVStream* stream = input->streams[index];
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) return 0;
  av::CodecContextPtr dec(avcodec_alloc_context3(codec));
  if (!dec) return AVERROR(ENOMEM);
  int ret = avcodec_parameters_to_context(dec.get(), stream->codecpar);
  if (ret < 0) return ret;
  // Packets reach the decoder in the stream's ticks, and the decoder cannot tell their length
  // unless it is set here.
  dec->pkt_timebase = stream->time_base;
  const AVMediaType type = dec->codec_type;
  if (type == AVMEDIA_TYPE_VIDEO || type == AVMEDIA_TYPE_AUDIO) {
    if (type == AVMEDIA_TYPE_VIDEO) {
      dec->framerate = av_guess_frame_rate(input, stream, nullptr);
      const int32_t rotation = read_rotation(stream);
      // A stream without rotation does not clear the value found on an earlier one.
      if (rotation != 0) globals.rotation_degrees = rotation;
    }
    dec->thread_count = 0;  // as many as suit the machine; decoding stays exact
    ret = avcodec_open2(dec.get(), codec, nullptr);
    if (ret < 0) return ret;
    if (type == AVMEDIA_TYPE_VIDEO) globals.video_stream_index = static_cast<int32_t>(index);
    if (type == AVMEDIA_TYPE_AUDIO && globals.audio_stream_index < 0) {
      globals.audio_stream_index = static_cast<int32_t>(index);
    }
  }
  // For kinds other than audio and video the context was never opened. It merely marks the stream
  // as kept, so that create_output_streams copies it.
  globals.stream_slots[index].decoder = std::move(dec);
  return 0;
}

// The steps every encoder shares once its own parameters are set.
int open_encoder(EngineGlobals& globals, StreamSlot& slot, av::CodecContextPtr enc,
                 const AVCodec* codec, AVStream* out) {
  // Such containers keep the codec's setup data in the file header, and the encoder must know this
  // before it is opened.
  if (globals.output_context->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  enc->thread_count = av_cpu_count();
  AVDictionary* raw_options = nullptr;
  av_dict_set(&raw_options, "preset", "veryfast", 0);
  int ret = avcodec_open2(enc.get(), codec, &raw_options);
  // Wrapped only after the call, because avcodec_open2 frees the dictionary it is given and puts
  // another in its place.
  av::DictionaryPtr options(raw_options);  // what the encoder did not take
  if (ret < 0) return ret;
  // Must follow the opening, since the encoder fills in its setup data there.
  ret = avcodec_parameters_from_context(out->codecpar, enc.get());
  if (ret < 0) return ret;
  // A wish, not a promise: avformat_write_header may choose another time base, so packets have to
  // be rescaled to the one the stream has afterwards.
  out->time_base = enc->time_base;
  if (enc->codec_type == AVMEDIA_TYPE_AUDIO) {
    // A frame_size of 0 means the encoder takes any number of samples. The size is just a starting
    // one, as the FIFO grows when more is written.
    const int block = enc->frame_size > 0 ? enc->frame_size : 1;
    slot.fifo.reset(av_audio_fifo_alloc(enc->sample_fmt, enc->ch_layout.nb_channels, block));
    if (!slot.fifo) return AVERROR(ENOMEM);
    slot.next_audio_pts = 0;
  }
  // Handed over last, so a failure above frees the encoder and leaves the slot without one.
  slot.encoder = std::move(enc);
  return 0;
}

// Ends in one of three ways: stream and encoder made, stream left out with result 0 so that the
// entry goes on, or a negative error that stops the entry.
int create_coded_stream(JobRecord& job, EngineGlobals& globals, unsigned index, bool& left_out) {
  StreamSlot& slot = globals.stream_slots[index];
  AVCodecContext* dec = slot.decoder.get();
  const bool video = dec->codec_type == AVMEDIA_TYPE_VIDEO;
  const AVCodecID id = static_cast<AVCodecID>(video ? globals.batch_video_codec_id : globals.batch_audio_codec_id);
  const AVCodec* codec = avcodec_find_encoder(id);
  av::CodecContextPtr enc(codec ? avcodec_alloc_context3(codec) : nullptr);
  // Without an encoder the stream is left out of the file, not written empty.
  if (!enc) {
    left_out = true;
    return 0;
  }
  AVStream* out = avformat_new_stream(globals.output_context.get(), nullptr);
  if (!out) {
    left_out = true;
    return 0;
  }
  AVStream* in = globals.input_context->streams[index];
  if (video) {
    // Output indexes count the streams written, so they can differ from the input's: if input 0 is
    // skipped, input 1 becomes output 0. Other video streams are coded too, but this index follows
    // the chosen one.
    if (static_cast<int32_t>(index) == globals.video_stream_index) globals.video_out_index = out->index;
    if (globals.rotation_degrees != 0) {
      char text[16];
      std::snprintf(text, sizeof text, "%d", globals.rotation_degrees);
      av_dict_set(&out->metadata, "rotate", text, 0);
    }
    set_video_encoder_params(enc.get(), dec, in, codec, job);
  } else {
    if (static_cast<int32_t>(index) == globals.audio_stream_index) globals.audio_out_index = out->index;
    set_audio_encoder_params(enc.get(), codec, job);
  }
  int ret = open_encoder(globals, slot, std::move(enc), codec, out);
  if (ret < 0) return ret;
  // Comes after open_encoder, which replaces the stream's codec parameters with the encoder's.
  if (video && globals.rotation_degrees != 0) return write_rotation(out, globals.rotation_degrees);
  return 0;
}

int copy_stream(EngineGlobals& globals, unsigned index) {
  AVStream* in = globals.input_context->streams[index];
  if (in->codecpar->codec_type == AVMEDIA_TYPE_UNKNOWN) return 0;
  AVStream* out = avformat_new_stream(globals.output_context.get(), nullptr);
  if (!out) return AVERROR(ENOMEM);
  int ret = avcodec_parameters_copy(out->codecpar, in->codecpar);
  if (ret < 0) return ret;
  out->time_base = in->time_base;
  return 0;
}

}  // namespace

// Must run before the decoders are opened: open_decoder takes an audio stream only while the index
// is negative, so a value left from the previous entry would keep this one's sound from being
// chosen.
void reset_entry(JobRecord& job, EngineGlobals& globals) {
  job.percent = 0;
  job.audio_position = 0;
  job.video_position = 0;
  globals.rotation_degrees = 0;
  globals.video_out_index = -1;
  globals.audio_out_index = -1;
  globals.video_stream_index = -1;
  globals.audio_stream_index = -1;
  release_entry(job, globals);
}

int open_entry_input(JobRecord& job, EngineGlobals& globals, int entry) {
  globals.input_context.reset();
  AVFormatContext* opened = nullptr;
  int ret = avformat_open_input(&opened, job.input_paths[entry].c_str(), nullptr, nullptr);
  if (ret < 0) return ret;
  // Taken over only on success, since avformat_open_input frees the context itself when it fails.
  globals.input_context.reset(opened);
  ret = avformat_find_stream_info(opened, nullptr);
  if (ret < 0) return ret;
  // Slots come after the stream information is read, because reading it can add streams in formats
  // without a full header.
  allocate_stream_slots(globals);
  return 0;
}

int open_entry_decoders(EngineGlobals& globals) {
  AVFormatContext* input = globals.input_context.get();
  for (unsigned i = 0; i < input->nb_streams; ++i) {
    if (!kept_for_worker(input->streams[i], input->nb_streams)) continue;
    const int ret = open_decoder(globals, i);
    if (ret < 0) return ret;
  }
  return 0;
}

int create_entry_output(JobRecord& job, EngineGlobals& globals, int entry) {
  AVFormatContext* output = nullptr;
  const int ret = avformat_alloc_output_context2(&output, nullptr, nullptr, job.output_paths[entry].c_str());
  if (ret < 0 || !output) return ret < 0 ? ret : AVERROR(ENOMEM);
  globals.output_context.reset(output);
  return 0;
}

int create_output_streams(JobRecord& job, EngineGlobals& globals, bool& left_out) {
  left_out = false;
  // Going by slot keeps the output streams in the order of the input.
  for (unsigned i = 0; i < globals.stream_slots.size(); ++i) {
    const AVCodecContext* dec = globals.stream_slots[i].decoder.get();
    if (!dec) continue;
    const bool coded = dec->codec_type == AVMEDIA_TYPE_VIDEO || dec->codec_type == AVMEDIA_TYPE_AUDIO;
    const int ret = coded ? create_coded_stream(job, globals, i, left_out) : copy_stream(globals, i);
    if (ret < 0) return ret;
  }
  return 0;
}

int open_output_file(JobRecord& job, EngineGlobals& globals, int entry) {
  AVFormatContext* output = globals.output_context.get();
  av_dump_format(output, 0, job.output_paths[entry].c_str(), 1);
  // These containers do their own input and output, so pb stays unset.
  if (output->oformat->flags & AVFMT_NOFILE) return 0;
  // An existing file is never written over.
  if (path_exists(job.output_paths[entry])) return AVERROR(EEXIST);
  return avio_open(&output->pb, job.output_paths[entry].c_str(), AVIO_FLAG_WRITE);
}

int prepare_entry_conversion(JobRecord& job, EngineGlobals& globals) {
  prepare_resampler(job, globals);
  int ret = prepare_scaler(job, globals);
  if (ret < 0) return ret;
  globals.last_video_dts = 0;
  // Needs the stream indexes that open_decoder chose; one still at -1 is passed over.
  globals.timeline = entry_timeline(globals.input_context.get(), globals.video_stream_index,
                                    globals.audio_stream_index);
  job.decoded_frame = av::make_frame();
  job.scaled_frame = av::make_frame();
  if (!job.decoded_frame || !job.scaled_frame) return AVERROR(ENOMEM);
  // Room for a scaled picture up to the target size, rows aligned for the scaler.
  const int size = av_image_get_buffer_size(AV_PIX_FMT_YUV420P, job.video_width, job.video_height, 32);
  // Rows are padded to 32 bytes: 636x360 takes 640 * 360 + 2 * 320 * 180 = 345600. For a size that
  // is not valid the result is negative, and the entry goes on without allocating a buffer here.
  if (size > 0) {
    globals.picture_buffer.reset(static_cast<uint8_t*>(av_malloc(size)));
    if (!globals.picture_buffer) return AVERROR(ENOMEM);
  }
  return 0;
}

}  // namespace corvane
