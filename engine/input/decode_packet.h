#pragma once
// One step of decoding: a packet in, every frame it yields out.
#include <functional>

#include "engine/av_ptr.h"

namespace corvane {

using FrameHandler = std::function<int(AVFrame*)>;

// Sends packet (null: end of stream, which drains the decoder) and passes each
// frame the decoder then has to handle. A packet refused for lack of room is
// sent again once the waiting frames are taken; one the decoder rejects as
// bad is skipped. Negative when receiving or handling fails.
int decode_packet(AVCodecContext* decoder, const AVPacket* packet, AVFrame* frame, const FrameHandler& handle);

}  // namespace corvane
