#include "engine/run/first_picture.h"

#include "engine/input/decode_packet.h"
#include "engine/input/local_file.h"
#include "engine/input/stream_decoder.h"
#include "engine/picture/picture_colour.h"

namespace corvane {
namespace {

// Enough for the first key picture of an 8K stream and the sound before it;
// a file whose first pictures do not decode is not read to its end.
constexpr int64_t kMostBytesRead = 64 * 1024 * 1024;
constexpr int kMostPackets = 4096;

// The stream's own decoder, on one thread: one picture is all it decodes.
av::CodecContextPtr open_own_decoder(const AVStream* stream) {
  StreamDecoder made = stream_decoder(nullptr, stream);
  if (made.error < 0) return nullptr;
  made.context->thread_count = 1;
  if (avcodec_open2(made.context.get(), made.codec, nullptr) < 0) return nullptr;
  return std::move(made.context);
}

// The first picture's colour tags over the stream's; false when none decodes.
bool first_colour(AVFormatContext* input, int index, AVCodecID codec_id, AVCodecContext* dec, PictureColour& colour) {
  av::PacketPtr packet = av::make_packet();
  av::FramePtr frame = av::make_frame();
  if (!packet || !frame) return false;
  bool found = false;
  const auto take = [&](AVFrame* picture) {
    if (!found) colour = frame_colour(picture, colour);
    found = true;
    return 0;
  };
  int64_t read = 0;
  for (int packets = 0; !found && read < kMostBytesRead && packets < kMostPackets; ++packets) {
    if (av_read_frame(input, packet.get()) < 0) {
      decode_packet(dec, nullptr, frame.get(), take);
      break;
    }
    read += packet->size;
    // The second opening finds the same streams in the same order.
    const bool picture = packet->stream_index == index && input->streams[index]->codecpar->codec_id == codec_id;
    if (picture && decode_packet(dec, packet.get(), frame.get(), take) < 0) break;
    av_packet_unref(packet.get());
  }
  return found;
}

}  // namespace

void take_first_picture_colour(const std::string& path, EngineGlobals& globals) {
  const int index = globals.video_stream_index;
  if (index < 0 || !globals.input_context) return;
  AVCodecContext* stream_decoder = globals.stream_slots[index].decoder.get();
  const AVStream* stream = globals.input_context->streams[index];
  if (!stream_decoder) return;
  // Their stream headers, which the probe read, are what each picture is
  // tagged with: a second opening would find nothing new.
  switch (stream->codecpar->codec_id) {
    case AV_CODEC_ID_H264:
    case AV_CODEC_ID_HEVC:
    case AV_CODEC_ID_MPEG2VIDEO: return;
    default: break;
  }
  PictureColour colour = decoder_colour(stream_decoder);
  // A stream that tells all four has nothing left for its pictures to tell.
  if (colour.primaries != AVCOL_PRI_UNSPECIFIED && colour.transfer != AVCOL_TRC_UNSPECIFIED &&
      colour.matrix != AVCOL_SPC_UNSPECIFIED && colour.range != AVCOL_RANGE_UNSPECIFIED) {
    return;
  }
  av::CodecContextPtr own = open_own_decoder(stream);
  av::InputContextPtr input;
  if (!own || open_local_input(path, input) < 0) return;
  if (first_colour(input.get(), index, stream->codecpar->codec_id, own.get(), colour)) {
    tag_codec(stream_decoder, colour);
  }
}

}  // namespace corvane
