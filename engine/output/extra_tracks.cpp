/*
 * Carries the tracks beyond the main picture and sound in two steps. Opening decoders records the
 * usable stream indexes in the globals, and creating streams walks those lists, so it must come
 * second. Sound goes through the shared coded-stream setup, while subtitles get a mov_text encoder
 * here, whose output index and context end up in the stream's slot.
 */
#include "engine/output/extra_tracks.h"

#include <cstring>

#include "engine/input/stream_rules.h"
#include "engine/output/metadata_copy.h"
#include "engine/run/worker_setup.h"

namespace corvane {
namespace {

// As fine as the picture's and sound's: the MP4 writer ends a text sample
// early when another track's stamp, in that track's own ticks, passes it.
constexpr AVRational kSubtitleTimeBase{1, 90000};

// The decoder's style header (ASS) goes with the text to the encoder.
int copy_subtitle_header(const AVCodecContext* dec, AVCodecContext* enc) {
  if (!dec->subtitle_header || dec->subtitle_header_size <= 0) return 0;
  // The extra zeroed byte keeps the copied header terminated as a string. The encoder context owns
  // this buffer and frees it with itself.
  enc->subtitle_header = static_cast<uint8_t*>(av_mallocz(dec->subtitle_header_size + 1));
  if (!enc->subtitle_header) return AVERROR(ENOMEM);
  std::memcpy(enc->subtitle_header, dec->subtitle_header, dec->subtitle_header_size);
  enc->subtitle_header_size = dec->subtitle_header_size;
  return 0;
}

int create_subtitle_stream(EngineGlobals& globals, unsigned index) {
  StreamSlot& slot = globals.stream_slots[index];
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MOV_TEXT);
  if (!codec) return AVERROR_ENCODER_NOT_FOUND;
  av::CodecContextPtr enc(avcodec_alloc_context3(codec));
  if (!enc) return AVERROR(ENOMEM);
  enc->time_base = kSubtitleTimeBase;
  // Must come before avcodec_open2, because the mov_text encoder reads the ASS styles from this
  // header while it opens.
  int ret = copy_subtitle_header(slot.decoder.get(), enc.get());
  if (ret < 0) return ret;
  ret = avcodec_open2(enc.get(), codec, nullptr);
  if (ret < 0) return ret;
  AVStream* out = avformat_new_stream(globals.output_context.get(), nullptr);
  if (!out) return AVERROR(ENOMEM);
  ret = avcodec_parameters_from_context(out->codecpar, enc.get());
  if (ret < 0) return ret;
  // Only a request: the muxer may choose another time base when it writes the header.
  out->time_base = enc->time_base;
  const AVStream* in = globals.input_context->streams[index];
  copy_track_tags(in, out);
  out->disposition |= in->disposition & AV_DISPOSITION_DEFAULT;
  // The slot is filled last, so a failure above frees the encoder and leaves the slot without a
  // half-made one.
  slot.out_index = out->index;
  slot.encoder = std::move(enc);
  return 0;
}

}  // namespace

int open_extra_decoders(const JobRecord& job, EngineGlobals& globals) {
  if (!job.all_tracks) return 0;
  const AVFormatContext* input = globals.input_context.get();
  for (const unsigned i : sound_candidates(input)) {
    if (static_cast<int32_t>(i) == globals.audio_stream_index) continue;
    const int ret = open_decoder(globals, i);
    // Running out of memory ends the job's setup; other errors only leave this track off the list,
    // so no output stream is made for it.
    if (ret == AVERROR(ENOMEM)) return ret;
    if (ret == 0) globals.extra_sound_indexes.push_back(static_cast<int>(i));
  }
  for (unsigned i = 0; i < input->nb_streams; ++i) {
    if (!text_subtitle(input->streams[i])) continue;
    const int ret = open_decoder(globals, i);
    if (ret == AVERROR(ENOMEM)) return ret;
    if (ret == 0) globals.subtitle_indexes.push_back(static_cast<int>(i));
  }
  return 0;
}

int create_extra_streams(JobRecord& job, EngineGlobals& globals) {
  for (const int index : globals.extra_sound_indexes) {
    const int ret = create_coded_stream(job, globals, static_cast<unsigned>(index));
    if (ret < 0) return ret;
  }
  for (const int index : globals.subtitle_indexes) {
    const int ret = create_subtitle_stream(globals, static_cast<unsigned>(index));
    if (ret < 0) return ret;
  }
  return 0;
}

}  // namespace corvane
