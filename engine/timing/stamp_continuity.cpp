#include "engine/timing/stamp_continuity.h"

#include <algorithm>

namespace corvane {
namespace {

// Decoding stamps never go back; presentation stamps (all some containers
// give) go back by the reordering of a few pictures.
constexpr int64_t kLargestBackStep = AV_TIME_BASE / 10;
constexpr int64_t kLargestReorderStep = AV_TIME_BASE / 2;
constexpr int64_t kLargestLeap = 10 * static_cast<int64_t>(AV_TIME_BASE);
// Sound whose first stamp is this far before its stream's own start was
// stamped by a demuxer that could not read it (a damaged Ogg page).
constexpr int64_t kLargestEarlyStart = AV_TIME_BASE;

// The first stamp of a sound stream is far before the start its demuxer
// gives it.
bool stamped_before_start(const AVPacket* packet, const AVStream* stream) {
  const int64_t stamp = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
  if (stream->codecpar->codec_type != AVMEDIA_TYPE_AUDIO || stamp == AV_NOPTS_VALUE ||
      stream->start_time == AV_NOPTS_VALUE) {
    return false;
  }
  return av_rescale_q(stream->start_time - stamp, stream->time_base, AV_TIME_BASE_Q) > kLargestEarlyStart;
}

}  // namespace

StampContinuity::StampContinuity(const AVFormatContext* input)
    : leaps_(input->iformat && (input->iformat->flags & AVFMT_TS_DISCONT)), tracks_(input->nb_streams) {}

namespace {

int64_t later(int64_t latest, int64_t time) { return latest == AV_NOPTS_VALUE ? time : std::max(latest, time); }

}  // namespace

void StampContinuity::adjust(AVPacket* packet, const AVStream* stream) {
  const size_t index = static_cast<size_t>(packet->stream_index);
  if (index >= tracks_.size()) return;
  Track& track = tracks_[index];
  if (!track.started) {
    track.started = true;
    track.restart = shifts_.size() - 1;
    track.unstamped = stamped_before_start(packet, stream);
    if (track.unstamped) {
      packet->pts = packet->dts = stream->start_time;
      return;
    }
  }
  if (track.unstamped) {
    packet->pts = packet->dts = AV_NOPTS_VALUE;
    return;
  }
  const bool decoding_stamp = packet->dts != AV_NOPTS_VALUE;
  const int64_t stamp = decoding_stamp ? packet->dts : packet->pts;
  if (stamp != AV_NOPTS_VALUE) {
    const int64_t source = av_rescale_q(stamp, stream->time_base, AV_TIME_BASE_Q);
    const int64_t time = source + shifts_[track.restart];
    const int64_t latest = decoding_stamp ? track.latest_dts : track.latest_pts;
    const int64_t back_step = decoding_stamp ? kLargestBackStep : kLargestReorderStep;
    const bool back = latest != AV_NOPTS_VALUE && time + back_step < latest;
    if (track.next != AV_NOPTS_VALUE && (back || (leaps_ && time - track.next > kLargestLeap))) {
      ++track.restart;
      if (track.restart == shifts_.size()) shifts_.push_back(shifts_.back() + track.next - time);
      track.latest_dts = track.latest_pts = track.next = AV_NOPTS_VALUE;
      // Back before time 0: the stream's first packets were stamped from 0
      // by guess, and the others are in its new numbering already.
      if (source < -kLargestBackStep) {
        for (Track& other : tracks_) other.restart = std::max(other.restart, track.restart);
      }
    }
    const int64_t shifted = source + shifts_[track.restart];
    if (decoding_stamp) track.latest_dts = later(track.latest_dts, shifted);
    if (packet->pts != AV_NOPTS_VALUE) {
      track.latest_pts = later(track.latest_pts, av_rescale_q(packet->pts, stream->time_base, AV_TIME_BASE_Q) +
                                                     shifts_[track.restart]);
    }
    track.next = later(track.next, shifted + av_rescale_q(packet->duration, stream->time_base, AV_TIME_BASE_Q));
  }
  const int64_t shift = av_rescale_q(shifts_[track.restart], AV_TIME_BASE_Q, stream->time_base);
  if (packet->pts != AV_NOPTS_VALUE) packet->pts += shift;
  if (packet->dts != AV_NOPTS_VALUE) packet->dts += shift;
}

}  // namespace corvane
