/*
 * Turns decoded text subtitle packets into encoded samples for the output. convert decodes a
 * packet, puts its lines on the output timeline and adds them to the track's splitter, which gives
 * back pieces that follow one another. convert, media_reached and finish all go through
 * write_pieces, which takes pieces up to a time limit and has write_piece encode and write each
 * one. Splitter, limit and packet outlive a single call, so finish must come last to bring out
 * what is still held.
 */
#include "engine/output/subtitle_path.h"

#include <algorithm>

#include "engine/timing/timeline.h"

namespace corvane {
namespace {

constexpr int kLargestCue = 1 << 16;    // bytes of one encoded cue: a mov_text sample's text length is 16 bits
constexpr size_t kLargestText = 65000;  // of its text, leaving room for its style boxes
constexpr size_t kSmallestText = 64;
constexpr int kFieldsBeforeText = 8;  // of an ASS event: ReadOrder, Layer, Style, Name, margins, Effect
constexpr AVRational kMilliseconds{1, 1000};

// Frees the decoder's rectangles on each way out of convert, the early returns included.
struct SubtitleOwner {
  AVSubtitle subtitle{};
  ~SubtitleOwner() { avsubtitle_free(&subtitle); }
};

// The style and the text of an ASS event as the decoders give it.
CueLine line_of(const char* event, int64_t start, int64_t end) {
  // A null event becomes an empty string, which has no comma and so gives a line with empty text.
  const std::string fields(event ? event : "");
  CueLine line{start, end, "", ""};
  size_t at = 0;
  // Skips eight commas, and later ones belong to the text: "0,0,Default,,0,0,0,,Hello, you" gives
  // the style "Default" and the text "Hello, you".
  for (int field = 0; field < kFieldsBeforeText; ++field) {
    const size_t comma = fields.find(',', at);
    if (comma == std::string::npos) {
      // With fewer than eight commas the whole string is taken as the text.
      line.text = fields;
      return line;
    }
    if (field == 2) line.style = fields.substr(at, comma - at);
    at = comma + 1;
  }
  line.text = fields.substr(at);
  return line;
}

// The text's first `bytes` bytes at most, ending on a whole character and
// outside an override block or an escape.
std::string cut_text(const std::string& text, size_t bytes) {
  if (text.size() <= bytes) return text;
  // text[end] is the first byte left out. When it is a UTF-8 continuation byte (10xxxxxx), the cut
  // would split a character, so it moves back to that character's first byte.
  size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  // The last brace of each kind in the kept part tells whether a block is still open: "ab{\i1}c"
  // cut at 5 bytes has '{' at 2 and no '}', so only "ab" stays.
  const size_t open = text.rfind('{', end == 0 ? 0 : end - 1);
  const size_t close = text.rfind('}', end == 0 ? 0 : end - 1);
  if (open != std::string::npos && (close == std::string::npos || close < open)) end = open;
  while (end > 0 && text[end - 1] == '\\') --end;
  return text.substr(0, end);
}

// One ASS event showing the piece's lines one below the other, each in its
// own style, with at most `budget` bytes of text; `cut` tells when some was cut.
std::string piece_event(const CuePiece& piece, size_t budget, bool& cut) {
  std::string text;
  for (size_t i = 0; i < piece.lines.size(); ++i) {
    const CueLine& line = piece.lines[i];
    // Later lines begin with a line break and a reset to their own style. The first needs neither,
    // as the event's Style field carries its style.
    const std::string start = i == 0 ? "" : "\\N{\\r" + line.style + "}";
    // Stopping here keeps text.size() below the budget after the prefix is added, so the unsigned
    // subtraction below cannot wrap and no prefix is left without room for text.
    if (text.size() + start.size() >= budget) {
      cut = true;
      break;
    }
    text += start;
    const std::string part = cut_text(line.text, budget - text.size());
    if (part.size() < line.text.size()) cut = true;
    text += part;
  }
  const std::string style = piece.lines.empty() ? "" : piece.lines.front().style;
  // Writes the same eight commas that line_of skips, with the name and the effect empty and the
  // margins 0.
  return "0,0," + style + ",,0,0,0,," + text;
}

// Which subtitle of the input the stream is, counted from 1.
int subtitle_number(const AVFormatContext* input, int index) {
  int number = 0;
  for (int i = 0; i <= index; ++i) number += input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE;
  return number;
}

}  // namespace

SubtitleTracks::SubtitleTracks(EngineGlobals& globals) : globals_(globals) {
  for (const int index : globals.subtitle_indexes) {
    // A stream lacking either codec gets no track, and convert then ignores its packets.
    if (globals.stream_slots[index].decoder && globals.stream_slots[index].encoder)
      tracks_.push_back({index, {}, 0, 0});
  }
}

int SubtitleTracks::convert(int index, const AVPacket* packet) {
  auto track = std::find_if(tracks_.begin(), tracks_.end(), [&](const Track& t) { return t.index == index; });
  if (track == tracks_.end()) return 0;
  StreamSlot& slot = globals_.stream_slots[index];
  const AVStream* in = globals_.input_context->streams[index];
  SubtitleOwner cue;
  int got = 0;
  // The decoder does not change the packet.
  if (avcodec_decode_subtitle2(slot.decoder.get(), &cue.subtitle, &got, const_cast<AVPacket*>(packet)) < 0) {
    // A cue that fails to decode is counted for notes() and is not an error, so the rest of the
    // track goes on.
    ++track->unreadable;
    return 0;
  }
  if (!got) return 0;
  const AVSubtitle& sub = cue.subtitle;
  if (sub.num_rects == 0) return 0;  // clears the screen: a line ends by its length
  // The cue's start, in AV_TIME_BASE units of the input, and its length.
  int64_t start = sub.pts != AV_NOPTS_VALUE ? sub.pts
                  : packet->pts != AV_NOPTS_VALUE ? av_rescale_q(packet->pts, in->time_base, AV_TIME_BASE_Q)
                                                  : AV_NOPTS_VALUE;
  if (start == AV_NOPTS_VALUE) return 0;
  // The display times are milliseconds counted from the cue's time stamp.
  start += av_rescale_q(sub.start_display_time, kMilliseconds, AV_TIME_BASE_Q);
  int64_t length_ms = static_cast<int64_t>(sub.end_display_time) - sub.start_display_time;
  // UINT32_MAX or an end not after the start gives no usable length, so the packet's duration is
  // taken; without that either, the length stays 0 and the cue gets kOpenEnd.
  if (sub.end_display_time == UINT32_MAX || length_ms <= 0) {
    length_ms = packet->duration > 0 ? av_rescale_q(packet->duration, in->time_base, kMilliseconds) : 0;
  }
  const AVRational out_base = globals_.output_context->streams[slot.out_index]->time_base;
  const int64_t begin = timeline_ticks(globals_.timeline, start, AV_TIME_BASE_Q, out_base);
  // Only the start goes through the timeline; the length is rescaled and added, so the cue keeps
  // its duration.
  const int64_t end = length_ms > 0 ? begin + av_rescale_q(length_ms, kMilliseconds, out_base) : kOpenEnd;
  if (end <= 0) return 0;
  // All rectangles of a cue share one start and end. Those without ASS text, such as bitmaps, are
  // passed over.
  for (unsigned i = 0; i < sub.num_rects; ++i) {
    if (!sub.rects[i]->ass) continue;
    if (!track->splitter.add(line_of(sub.rects[i]->ass, begin, end))) ++track->left_out;
  }
  return write_pieces(*track, media_ticks(*track, media_reached_), false);
}

int SubtitleTracks::media_reached(int64_t end) {
  // The limit never moves back, even when a call reports an earlier time than the one before.
  media_reached_ = std::max(media_reached_, end);
  for (Track& track : tracks_) {
    const int ret = write_pieces(track, media_ticks(track, media_reached_), false);
    if (ret < 0) return ret;
  }
  return 0;
}

// Takes the limit from media_end, not from media_reached_, and passes last as true so that the
// splitter knows no more lines will come.
int SubtitleTracks::finish(int64_t media_end) {
  for (Track& track : tracks_) {
    const int ret = write_pieces(track, media_ticks(track, media_end), true);
    if (ret < 0) return ret;
  }
  return 0;
}

// With a time base of 1/1000, 1500000 becomes 1500 ticks.
int64_t SubtitleTracks::media_ticks(const Track& track, int64_t time) const {
  const AVStream* out = globals_.output_context->streams[globals_.stream_slots[track.index].out_index];
  return av_rescale_q(time, AV_TIME_BASE_Q, out->time_base);
}

std::vector<std::string> SubtitleTracks::notes() const {
  std::vector<std::string> notes;
  for (const Track& track : tracks_) {
    const std::string name =
        "subtitle track " + std::to_string(subtitle_number(globals_.input_context.get(), track.index));
    if (track.cut_cues > 0) {
      notes.push_back(
          name + ": " +
          (track.cut_cues == 1 ? "a cue longer than" : std::to_string(track.cut_cues) + " cues longer than") +
          " an MP4 text sample holds (64 KB) is cut to fit");
    }
    if (track.unreadable > 0) {
      notes.push_back(name + ": " +
                      (track.unreadable == 1 ? "a cue that cannot be read is"
                                             : std::to_string(track.unreadable) + " cues that cannot be read are") +
                      " left out");
    }
    if (track.left_out > 0) {
      notes.push_back(name + ": " + std::to_string(track.left_out) + " lines shown at the same time as " +
                      std::to_string(CueSplitter::kMostLiveLines) + " others are left out");
    }
  }
  return notes;
}

// Stops at the first failure, so the pieces after it in this batch are not written.
int SubtitleTracks::write_pieces(Track& track, int64_t until, bool last) {
  for (const CuePiece& piece : track.splitter.take(until, last)) {
    const int ret = write_piece(track, piece);
    if (ret < 0) return ret;
  }
  return 0;
}

int SubtitleTracks::write_piece(Track& track, const CuePiece& piece) {
  if (!packet_) return AVERROR(ENOMEM);
  const StreamSlot& slot = globals_.stream_slots[track.index];
  const AVRational out_base = globals_.output_context->streams[slot.out_index]->time_base;
  std::vector<uint8_t> sample(kLargestCue);
  bool cut = false;
  int size = 0;
  // Style boxes come on top of the text: a cue that still does not fit is cut further.
  for (size_t budget = kLargestText;; budget /= 2) {
    std::string event = piece_event(piece, budget, cut);
    AVSubtitleRect rect{};
    rect.type = SUBTITLE_ASS;
    // The rectangle points into the event's own buffer, so the event must live until the encoder
    // returns. All of this is on the stack and must not go to avsubtitle_free.
    rect.ass = event.data();
    AVSubtitleRect* rects[] = {&rect};
    AVSubtitle sub{};
    sub.num_rects = 1;
    sub.rects = rects;
    sub.end_display_time = static_cast<uint32_t>(av_rescale_q(piece.end - piece.start, out_base, kMilliseconds));
    size = avcodec_encode_subtitle(slot.encoder.get(), sample.data(), kLargestCue, &sub);
    // Only a full buffer is worth another try. The budget halves from 65000 to 32500 and so on
    // down to 126 and 63; 63 is below kSmallestText, so that try is the last.
    if (size != AVERROR_BUFFER_TOO_SMALL || budget < kSmallestText) break;
    cut = true;
  }
  // Counts a piece once, however often its budget was halved.
  if (cut) ++track.cut_cues;
  if (size <= 0) return 0;
  AVPacket* packet = packet_.get();
  int ret = av_new_packet(packet, size);
  if (ret < 0) return ret;
  std::copy_n(sample.data(), size, packet->data);
  // Piece times are already in the output stream's ticks, so they need no rescaling.
  packet->pts = packet->dts = piece.start;
  packet->duration = piece.end - piece.start;
  packet->stream_index = slot.out_index;
  // The output context is shared, so the lock is held for the write; encoding is done before it.
  std::lock_guard<std::mutex> lock(globals_.output_lock);
  ret = av_interleaved_write_frame(globals_.output_context.get(), packet);
  av_packet_unref(packet);
  return ret;
}

}  // namespace corvane
