/*
 * Rebuilds a plain file from a part without decoding anything. Two contexts feed the new one: the
 * part gives the codec parameters and the packets, the output that wrote it gives the rest of the
 * description. Streams are matched by index throughout, so both must list the same streams in the
 * same order. The packets pass through a one-packet slot per stream, where their stamps are moved
 * back by the part's lead, and the slots are emptied before the trailer is written.
 */
#include "engine/output/part_remux.h"

#include <cstring>

#include "engine/input/local_file.h"
#include "engine/output/chapters.h"

namespace corvane {
namespace {

// The codec's parameters as the part holds them (its packets are laid out
// for MP4 already), the rest as the output described it.
int copy_stream(const AVStream* from, const AVStream* read, AVFormatContext* output) {
  AVStream* to = avformat_new_stream(output, nullptr);
  if (!to) return AVERROR(ENOMEM);
  int ret = avcodec_parameters_copy(to->codecpar, read->codecpar);
  if (ret < 0) return ret;
  // Only a wish: the muxer may choose another time base when the header is written.
  to->time_base = from->time_base;
  to->avg_frame_rate = from->avg_frame_rate;
  to->sample_aspect_ratio = from->sample_aspect_ratio;
  to->disposition = from->disposition;
  ret = av_dict_copy(&to->metadata, from->metadata, 0);
  if (ret < 0) return ret;
  for (int i = 0; i < from->nb_side_data; ++i) {
    const AVPacketSideData& side = from->side_data[i];
    uint8_t* data = av_stream_new_side_data(to, side.type, side.size);
    if (!data) return AVERROR(ENOMEM);
    std::memcpy(data, side.data, side.size);
  }
  return 0;
}

// Needs at least as many streams in the part as in the description, which the caller checks first.
// The default Timeline and the 0 are passed for an output whose chapters are already on its own
// timeline.
int describe_like(const AVFormatContext* described, const AVFormatContext* read, AVFormatContext* output) {
  for (unsigned i = 0; i < described->nb_streams; ++i) {
    const int ret = copy_stream(described->streams[i], read->streams[i], output);
    if (ret < 0) return ret;
  }
  const int ret = av_dict_copy(&output->metadata, described->metadata, 0);
  if (ret < 0) return ret;
  return copy_chapters(described, output, Timeline{}, 0);
}

// The "file:" prefix keeps a path with a colon in it from being taken for a protocol. The
// dictionary is wrapped only after the call, because opening replaces it with one of the options
// it did not use.
int open_part(const std::string& path, av::InputContextPtr& input) {
  AVFormatContext* opened = nullptr;
  AVDictionary* raw_options = nullptr;
  av_dict_set(&raw_options, "use_tfdt", "1", 0);
  const int ret = avformat_open_input(&opened, ("file:" + path).c_str(), av_find_input_format("mp4"), &raw_options);
  av::DictionaryPtr options(raw_options);
  if (ret < 0) return ret;
  input.reset(opened);
  return 0;
}

}  // namespace

int copy_part_into_plain(const std::string& part_path, const AVFormatContext* described,
                         const std::vector<int64_t>& last_durations, const std::string& plain_path) {
  av::InputContextPtr input;
  int ret = open_part(part_path, input);
  if (ret < 0) return ret;
  if (input->nb_streams != described->nb_streams) return AVERROR_INVALIDDATA;
  AVFormatContext* made = nullptr;
  ret = avformat_alloc_output_context2(&made, described->oformat, nullptr, nullptr);
  if (ret < 0 || !made) return ret < 0 ? ret : AVERROR(ENOMEM);
  av::OutputContextPtr output(made);
  ret = describe_like(described, input.get(), made);
  if (ret < 0) return ret;
  ret = open_local_output(plain_path, &made->pb);
  if (ret < 0) return ret;
  ret = avformat_write_header(made, nullptr);
  if (ret < 0) return ret;
  // Each stream's packet is held until the next one comes: the last one
  // gets its own duration.
  std::vector<av::PacketPtr> held(input->nb_streams);
  // Sends on the packet waiting in a stream's slot and empties the slot; an empty slot counts as
  // success, as for each stream's first packet.
  const auto write_held = [&](unsigned index, bool last) {
    AVPacket* packet = held[index].get();
    if (!packet) return 0;
    const AVStream* from = input->streams[index];
    if (last && index < last_durations.size() && last_durations[index] > 0) packet->duration = last_durations[index];
    // The lead is taken off in the part's own time base, before rescaling: at 1/48000 it is 48000
    // ticks, so a stamp of 46976 becomes -1024 again.
    const int64_t lead = av_rescale_q(kPartLeadUs, AV_TIME_BASE_Q, from->time_base);
    if (packet->pts != AV_NOPTS_VALUE) packet->pts -= lead;
    if (packet->dts != AV_NOPTS_VALUE) packet->dts -= lead;
    // The target time base is read here, after the header, when it is final.
    av_packet_rescale_ts(packet, from->time_base, made->streams[index]->time_base);
    // The byte position belonged to the part and means nothing in the new file.
    packet->pos = -1;
    const int written = av_interleaved_write_frame(made, packet);
    held[index].reset();
    return written;
  };
  for (;;) {
    av::PacketPtr packet = av::make_packet();
    if (!packet) return AVERROR(ENOMEM);
    ret = av_read_frame(input.get(), packet.get());
    if (ret < 0) break;
    const unsigned index = static_cast<unsigned>(packet->stream_index);
    ret = write_held(index, false);
    if (ret < 0) return ret;
    held[index] = std::move(packet);
  }
  // Anything but a clean end of the part is an error, so a read that broke off does not pass for a
  // complete copy.
  if (ret != AVERROR_EOF) return ret;
  for (unsigned i = 0; i < held.size(); ++i) {
    ret = write_held(i, true);
    if (ret < 0) return ret;
  }
  ret = av_write_trailer(made);
  // Closed even when the trailer failed; closing can report a late write error, but the trailer's
  // error comes first.
  const int closed = avio_closep(&made->pb);
  return ret < 0 ? ret : closed;
}

}  // namespace corvane
