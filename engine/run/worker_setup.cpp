/*
 * Takes one batch entry from its input path to a finished output, in steps that convert_entry in
 * worker.cpp calls in a fixed order: input, decoders, output context, encoders, output file,
 * scaler and timeline, then the trailer and the final name. The steps pass results on through
 * EngineGlobals, which holds the chosen stream indexes, the thread plan and the stream slots,
 * where a decoder is stored first and its encoder later. A failing step leaves what it had stored
 * there to release_entry, which run_entry calls after success and failure alike.
 */
#include "engine/run/worker_setup.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/input/local_file.h"
#include "engine/input/source_rate.h"
#include "engine/input/stream_decoder.h"
#include "engine/input/stream_rules.h"
#include "engine/output/encoder_params.h"
#include "engine/output/file_date.h"
#include "engine/output/metadata_copy.h"
#include "engine/output/movie_front.h"
#include "engine/output/output_claim.h"
#include "engine/output/part_output.h"
#include "engine/output/phone_tags.h"
#include "engine/output/source_record.h"
#include "engine/output/wide_dates.h"
#include "engine/picture/rotation.h"
#include "engine/picture/scaler.h"
#include "engine/run/failure_text.h"
#include "engine/run/memory_estimate.h"
#include "engine/run/part_join.h"
#include "engine/run/thread_name.h"
#include "engine/timing/timeline.h"

namespace corvane {

// The context moves into the slot only once avcodec_open2 has succeeded, so a candidate that fails
// to open leaves its slot as it was.
int open_decoder(EngineGlobals& globals, unsigned index) {
  StreamDecoder made = stream_decoder(globals.input_context.get(), globals.input_context->streams[index]);
  if (made.error < 0) return made.error;
  made.context->thread_count = globals.threads.decoder_threads;  // decoding stays exact
  const ThreadNameScope threads_name(kDecoderThread);
  const int ret = avcodec_open2(made.context.get(), made.codec, nullptr);
  if (ret < 0) return ret;
  globals.stream_slots[index].decoder = std::move(made.context);
  return 0;
}

namespace {

// The file's picture: the best candidate whose decoder opens. A file that has
// a picture none of whose streams can be decoded is refused.
int choose_video_stream(EngineGlobals& globals) {
  // The test for a candidate is open_decoder itself, so the chosen stream's decoder already sits
  // in its slot when the choice comes back.
  const StreamChoice picture = first_decodable(picture_candidates(globals.input_context.get()),
                                               [&](unsigned i) { return open_decoder(globals, i); });
  // An error of 0 here lets the entry go on without a picture: video_stream_index stays -1 and
  // create_output_streams skips it.
  if (picture.index < 0) return picture.error;
  globals.video_stream_index = picture.index;
  globals.rotation_degrees = read_rotation(globals.input_context->streams[picture.index]);
  return 0;
}

// The picture the entry decodes and encodes, as the batch's memory plan
// sees it: the file's first picture candidate, at the job's size or its own.
PictureWork entry_picture(const JobRecord& job, const AVFormatContext* input, int entry) {
  PictureWork work;
  const std::vector<unsigned> candidates = picture_candidates(input);
  if (candidates.empty()) return work;
  const AVStream* stream = input->streams[candidates.front()];
  work.source.width = stream->codecpar->width;
  work.source.height = stream->codecpar->height;
  const AVRational rate = stream->avg_frame_rate;
  // An unknown rate has a zero numerator or denominator and leaves the frame count at its default.
  // Otherwise the count rounds up: 10.5 s at 25/1 is 262.5, so 263 frames.
  if (rate.num > 0 && rate.den > 0 && job.duration_seconds[entry] > 0) {
    work.source.frames = static_cast<int64_t>(std::ceil(job.duration_seconds[entry] * rate.num / rate.den));
  }
  if (!job.keep_source_size) {
    work.target_width = job.video_width;
    work.target_height = job.video_height;
  }
  return work;
}

// The best main-track candidate that can be decoded; others are left out.
int choose_audio_stream(EngineGlobals& globals) {
  const StreamChoice sound = first_decodable(sound_candidates(globals.input_context.get()),
                                             [&](unsigned i) { return open_decoder(globals, i); });
  // Only a lack of memory fails the entry. When no candidate opens for another reason,
  // audio_stream_index stays -1 and the output is made without sound.
  if (sound.error == AVERROR(ENOMEM)) return sound.error;
  if (sound.index >= 0) globals.audio_stream_index = sound.index;
  return 0;
}

// Opens an encoder whose parameters are set with the plan's threads and the options every encoder shares.
int open_with_options(const EngineGlobals& globals, AVCodecContext* enc, const AVCodec* codec) {
  enc->thread_count = globals.threads.encoder_threads;
  AVDictionary* raw_options = nullptr;
  // An encoder without a preset option does not fail on it: avcodec_open2 hands unknown entries
  // back in the dictionary.
  av_dict_set(&raw_options, "preset", "veryfast", 0);
  // Only libx264 knows this; other encoders leave it in the dictionary.
  const std::string x264_params = x264_thread_params(globals.threads);
  if (enc->codec_type == AVMEDIA_TYPE_VIDEO && !x264_params.empty()) {
    av_dict_set(&raw_options, "x264-params", x264_params.c_str(), 0);
  }
  const ThreadNameScope threads_name(enc->codec_type == AVMEDIA_TYPE_VIDEO ? kVideoEncoderThread : kSoundThread);
  // The call frees the dictionary it is given and puts another in raw_options, so the owning
  // pointer takes it only afterwards.
  const int ret = avcodec_open2(enc, codec, &raw_options);
  av::DictionaryPtr options(raw_options);  // what the encoder did not take
  return ret;
}

// The steps every encoder shares once its own parameters are set.
int open_encoder(EngineGlobals& globals, StreamSlot& slot, av::CodecContextPtr enc,
                 const AVCodec* codec, AVStream* out) {
  // Containers with this flag keep the codec's parameter sets in their header, so the encoder must
  // know before it opens to put them in extradata.
  if (globals.output_context->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  int ret = open_with_options(globals, enc.get(), codec);
  if (ret < 0) return ret;
  ret = avcodec_parameters_from_context(out->codecpar, enc.get());
  if (ret < 0) return ret;
  out->time_base = enc->time_base;
  if (enc->codec_type == AVMEDIA_TYPE_AUDIO) {
    // Encoders that take any number of samples report a frame_size of 0, but the FIFO cannot be
    // allocated empty. The size is only a start, as av_audio_fifo_write enlarges it.
    const int block = enc->frame_size > 0 ? enc->frame_size : 1;
    slot.fifo.reset(av_audio_fifo_alloc(enc->sample_fmt, enc->ch_layout.nb_channels, block));
    if (!slot.fifo) return AVERROR(ENOMEM);
    slot.next_audio_pts = 0;
  }
  slot.encoder = std::move(enc);
  return 0;
}

}  // namespace

// Needs the slot's decoder open, since its type picks the batch's video or audio codec. The output
// context owns the new AVStream, so the error returns need not free it.
int create_coded_stream(JobRecord& job, EngineGlobals& globals, unsigned index) {
  StreamSlot& slot = globals.stream_slots[index];
  AVCodecContext* dec = slot.decoder.get();
  const bool video = dec->codec_type == AVMEDIA_TYPE_VIDEO;
  const AVCodecID id = static_cast<AVCodecID>(video ? globals.batch_video_codec_id : globals.batch_audio_codec_id);
  const AVCodec* codec = avcodec_find_encoder(id);
  if (!codec) return AVERROR_ENCODER_NOT_FOUND;
  av::CodecContextPtr enc(avcodec_alloc_context3(codec));
  if (!enc) return AVERROR(ENOMEM);
  AVStream* out = avformat_new_stream(globals.output_context.get(), nullptr);
  if (!out) return AVERROR(ENOMEM);
  AVStream* in = globals.input_context->streams[index];
  // Input and output streams are numbered apart: a picture at input 0 and sound at input 2 become
  // outputs 0 and 1, and slot 2 then holds out_index 1.
  slot.out_index = out->index;
  copy_track_tags(in, out);
  const int32_t main_index = video ? globals.video_stream_index : globals.audio_stream_index;
  if (static_cast<int32_t>(index) == main_index) {
    out->disposition |= AV_DISPOSITION_DEFAULT;
  } else {
    out->disposition &= ~AV_DISPOSITION_DEFAULT;
  }
  if (video) {
    if (static_cast<int32_t>(index) == globals.video_stream_index) globals.video_out_index = out->index;
    if (shown_rotation(job, globals.rotation_degrees) != 0) {
      char text[16];
      std::snprintf(text, sizeof text, "%d", globals.rotation_degrees);
      av_dict_set(&out->metadata, "rotate", text, 0);
    }
    set_video_encoder_params(enc.get(), dec, in, codec, job,
                             source_video_rate(globals.input_context.get(), in, dec));
  } else {
    if (static_cast<int32_t>(index) == globals.audio_stream_index) globals.audio_out_index = out->index;
    set_audio_encoder_params(enc.get(), codec, job);
  }
  int ret = open_encoder(globals, slot, std::move(enc), codec, out);
  if (ret < 0) return ret;
  // Comes after open_encoder because avcodec_parameters_from_context there overwrites
  // out->codecpar.
  if (video && shown_rotation(job, globals.rotation_degrees) != 0) return write_rotation(out, globals.rotation_degrees);
  return 0;
}

int open_chunk_encoder(JobRecord& job, EngineGlobals& globals, const AVCodecContext* like) {
  StreamSlot& slot = globals.stream_slots[globals.video_stream_index];
  const AVCodec* codec = like->codec;
  av::CodecContextPtr enc(avcodec_alloc_context3(codec));
  if (!enc) return AVERROR(ENOMEM);
  // The source rate of 0 passed here does not decide the bit rate: the three rate fields are
  // overwritten from like below.
  set_video_encoder_params(enc.get(), slot.decoder.get(), globals.input_context->streams[globals.video_stream_index],
                           codec, job, 0);
  // The rate the file's encoder was given, whatever the chunk's own reading of the source.
  enc->bit_rate = like->bit_rate;
  enc->rc_max_rate = like->rc_max_rate;
  enc->rc_buffer_size = like->rc_buffer_size;
  // No output context is asked here, so the flag comes from like; the chunk's parameter sets then
  // go where the file's encoder puts its own.
  enc->flags |= like->flags & AV_CODEC_FLAG_GLOBAL_HEADER;
  const int ret = open_with_options(globals, enc.get(), codec);
  if (ret < 0) return ret;
  slot.encoder = std::move(enc);
  return 0;
}

void reset_entry(JobRecord& job, EngineGlobals& globals) {
  job.percent = 0;
  job.audio_position = 0;
  job.video_position = 0;
  globals.rotation_degrees = 0;
  globals.video_out_index = -1;
  globals.audio_out_index = -1;
  globals.video_stream_index = -1;
  globals.audio_stream_index = -1;
  // Planned anew because picture_plan and a chunk plan overwrite globals.threads for one entry;
  // without this a huge picture's reduced plan would carry over to the next file.
  globals.threads = conversion_thread_plan(job.plan_cores);
  release_entry(job, globals);
}

int open_entry_input(JobRecord& job, EngineGlobals& globals, int entry) {
  int ret = open_local_input(job.input_paths[entry], globals.input_context);
  if (ret < 0) return ret;
  ret = avformat_find_stream_info(globals.input_context.get(), nullptr);
  if (ret < 0) return ret;
  // Done after avformat_find_stream_info, since that call can still add streams in formats that do
  // not list them in a header.
  allocate_stream_slots(globals);
  // Before any decoder opens: a huge picture keeps fewer of them in flight.
  globals.threads = picture_plan(globals.threads, entry_picture(job, globals.input_context.get(), entry));
  return 0;
}

int open_entry_decoders(EngineGlobals& globals) {
  const int ret = choose_video_stream(globals);
  if (ret < 0) return ret;
  return choose_audio_stream(globals);
}

int create_entry_output(JobRecord& job, EngineGlobals& globals, int entry) {
  AVFormatContext* output = nullptr;
  const int ret = avformat_alloc_output_context2(&output, nullptr, nullptr, job.output_paths[entry].c_str());
  if (ret < 0 || !output) return ret < 0 ? ret : AVERROR(ENOMEM);
  globals.output_context.reset(output);
  return 0;
}

int create_output_streams(JobRecord& job, EngineGlobals& globals) {
  // Picture before sound, so with both present the video is output stream 0; -1 marks a kind the
  // entry lacks.
  for (const int index : {globals.video_stream_index, globals.audio_stream_index}) {
    if (index < 0) continue;
    const int ret = create_coded_stream(job, globals, static_cast<unsigned>(index));
    if (ret < 0) return ret;
  }
  return 0;
}

int open_output_file(JobRecord& job, EngineGlobals& globals, int entry) {
  AVFormatContext* output = globals.output_context.get();
  av_dump_format(output, 0, job.output_paths[entry].c_str(), 1);
  if (output->oformat->flags & AVFMT_NOFILE) return 0;
  // A resumable part when the program asks for one and one can be had here.
  if (!job.part_paths[entry].empty()) {
    const int part = open_part_output(job, globals, entry);
    // Negative is an error and 0 means the part is open and serves as the output; a positive value
    // falls through to a temporary file.
    if (part <= 0) return part;
  }
  const int ret = create_temp_output(job.output_paths[entry], globals.output_temp_path);
  if (ret < 0) return ret;
  // Through the descriptor held for it: the folder may be renamed already.
  return open_local_output(reachable_temp_path(globals.output_temp_path), &output->pb);
}

int finish_output_file(JobRecord& job, EngineGlobals& globals, int entry) {
  AVFormatContext* output = globals.output_context.get();
  const bool part = part_output_active();
  int ret = 0;
  if (part) {
    // The fragments become a plain file under a temporary name.
    ret = finish_part_output(job, globals, entry, globals.output_temp_path);
    if (ret < 0) return ret;
  } else {
    ret = av_write_trailer(output);
    if (output->oformat->flags & AVFMT_NOFILE) return ret;
    // Closed even when the trailer failed, whose error is then the one returned. Closing flushes
    // the last buffered bytes, so a full disk may show up only here.
    const int closed = avio_closep(&output->pb);
    if (ret < 0 || closed < 0) return ret < 0 ? ret : closed;
  }
  // The file itself, wherever its folder has gone meanwhile.
  const std::string written = reachable_temp_path(globals.output_temp_path);
  // These steps work on the file under its temporary name, each only if the one before succeeded,
  // so the final name is not given to a half-finished file.
  ret = add_phone_tags(written, output);
  if (ret >= 0) ret = add_source_record(written, output, job.cancel_requested.load());
  if (ret >= 0) ret = write_wide_dates(written, globals.input_context.get(), output, job.entry_notes[entry]);
  if (ret >= 0 && part) ret = move_movie_to_front(written);
  if (ret < 0) return ret;
  // A date that cannot be set leaves the file dated now; it is still whole.
  if (job.keep_file_date) copy_file_date(job.input_paths[entry], written);
  ret = claim_output(globals.output_temp_path, job.output_paths[entry]);
  if (ret < 0) return ret;
  globals.output_temp_path.clear();
  // Reached only once the output has its final name, so a failed claim returns before the part is
  // removed.
  if (part) remove_finished_part();
  return 0;
}

int prepare_entry_conversion(JobRecord& job, EngineGlobals& globals) {
  int ret = prepare_scaler(job, globals);
  if (ret < 0) return ret;
  globals.last_video_dts = 0;
  globals.timeline = entry_timeline(globals.input_context.get(), globals.video_stream_index,
                                    globals.audio_stream_index);
  ret = part_header_written(globals);
  if (ret >= 0) ret = seek_to_part_join(job, globals);
  if (ret < 0) return ret;
  job.decoded_frame = av::make_frame();
  return job.decoded_frame ? 0 : AVERROR(ENOMEM);
}

}  // namespace corvane
