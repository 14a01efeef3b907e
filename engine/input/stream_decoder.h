#pragma once
// A stream's decoder made ready to open: found, allocated, its parameters copied.
#include "engine/av_ptr.h"

namespace corvane {

struct StreamDecoder {
  av::CodecContextPtr context;  // null when error is set
  const AVCodec* codec = nullptr;
  int error = 0;  // AVERROR_DECODER_NOT_FOUND when there is no decoder for the stream
};

// The stream's decoder with its parameters, packet time base and (for a
// picture, when input is given) frame rate set, not yet opened: the caller
// chooses its threads and opens it.
StreamDecoder stream_decoder(AVFormatContext* input, const AVStream* stream);

}  // namespace corvane
