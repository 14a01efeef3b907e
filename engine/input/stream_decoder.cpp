/*
 * Prepares one stream's decoder context without opening it, stopping at the first step that fails
 * and returning that step's error with no context.
 */
#include "engine/input/stream_decoder.h"

namespace corvane {

StreamDecoder stream_decoder(AVFormatContext* input, const AVStream* stream) {
  StreamDecoder made;
  made.codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!made.codec) {
    made.error = AVERROR_DECODER_NOT_FOUND;
    return made;
  }
  // Held locally until every step has succeeded, so an early return frees it and made.context
  // stays null.
  av::CodecContextPtr dec(avcodec_alloc_context3(made.codec));
  if (!dec) {
    made.error = AVERROR(ENOMEM);
    return made;
  }
  const int ret = avcodec_parameters_to_context(dec.get(), stream->codecpar);
  if (ret < 0) {
    made.error = ret;
    return made;
  }
  dec->pkt_timebase = stream->time_base;
  if (input && dec->codec_type == AVMEDIA_TYPE_VIDEO)
    dec->framerate = av_guess_frame_rate(input, const_cast<AVStream*>(stream), nullptr);
  made.context = std::move(dec);
  return made;
}

}  // namespace corvane
