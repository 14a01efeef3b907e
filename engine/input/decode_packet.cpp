#include "engine/input/decode_packet.h"

namespace corvane {
namespace {

// Handles frames until the decoder wants more input. Counts what it took.
int receive_frames(AVCodecContext* decoder, AVFrame* frame, const FrameHandler& handle, int& received) {
  for (;;) {
    int ret = avcodec_receive_frame(decoder, frame);
    if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) return 0;
    if (ret < 0) return ret;
    ++received;
    ret = handle(frame);
    av_frame_unref(frame);
    if (ret < 0) return ret;
  }
}

}  // namespace

int decode_packet(AVCodecContext* decoder, const AVPacket* packet, AVFrame* frame, const FrameHandler& handle) {
  for (;;) {
    const int sent = avcodec_send_packet(decoder, packet);
    int received = 0;
    const int ret = receive_frames(decoder, frame, handle, received);
    if (ret < 0) return ret;
    // Refused and nothing came out to make room: give the packet up.
    if (sent != AVERROR(EAGAIN) || received == 0) return 0;
  }
}

}  // namespace corvane
