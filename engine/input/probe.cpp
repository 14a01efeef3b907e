#include "engine/input/probe.h"

#include <algorithm>
#include <limits>

#include "engine/input/local_file.h"
#include "engine/input/read_duration.h"
#include "engine/input/source_rate.h"
#include "engine/input/stream_decoder.h"
#include "engine/input/stream_rules.h"
#include "engine/run/engine_globals.h"

namespace corvane {
namespace {

// Frees the probe's decoders and closes its input on every way out.
struct ProbeRelease {
  JobRecord& job;
  EngineGlobals& globals;
  ~ProbeRelease() { release_entry(job, globals); }
};

// Bit rates beyond the field's range show as its largest value, never wrapped.
int32_t saturated(int64_t bit_rate) {
  return static_cast<int32_t>(std::clamp<int64_t>(bit_rate, 0, std::numeric_limits<int32_t>::max()));
}

void record_video(JobRecord& job, const AVFormatContext* input, const AVCodecContext* dec, const AVStream* stream) {
  job.source_width = dec->width;
  job.source_height = dec->height;
  job.video_bit_rate = saturated(source_video_rate(input, stream, dec));
  const AVRational rate = stream->avg_frame_rate.den != 0 ? stream->avg_frame_rate : dec->framerate;
  job.source_frame_rate_num = rate.num;
  job.source_frame_rate_den = rate.den;
}

void record_audio(JobRecord& job, const AVCodecContext* dec) {
  job.audio_channels = dec->ch_layout.nb_channels;
  job.audio_sample_rate = dec->sample_rate;
  job.audio_bit_rate = saturated(dec->bit_rate);
}

// Nothing of the previous file may pass for this one's.
void clear_probe_fields(JobRecord& job) {
  job.source_width = job.source_height = 0;
  job.video_bit_rate = 0;
  job.source_frame_rate_num = job.source_frame_rate_den = 0;
  job.audio_channels = job.audio_sample_rate = job.audio_bit_rate = 0;
  job.range_start_us = job.duration_us = 0;
  job.video_profile = 0;
}

// Opens stream i's decoder into its slot: 0, or why it cannot be decoded
// (AVERROR_DECODER_NOT_FOUND when there is no decoder for it).
int open_probe_decoder(EngineGlobals& globals, unsigned i) {
  StreamDecoder made = stream_decoder(globals.input_context.get(), globals.input_context->streams[i]);
  if (made.error < 0) return made.error;
  AVCodecContext* dec = made.context.get();
  if (dec->codec_type == AVMEDIA_TYPE_VIDEO || dec->codec_type == AVMEDIA_TYPE_AUDIO) {
    const int ret = avcodec_open2(dec, made.codec, nullptr);
    if (ret < 0) return ret;
  }
  globals.stream_slots[i].decoder = std::move(made.context);
  return 0;
}

// Whether a text subtitle's decoder opens, as a conversion opens it: 0, or why not.
int check_subtitle_decoder(const AVStream* stream) {
  StreamDecoder made = stream_decoder(nullptr, stream);
  return made.error < 0 ? made.error : avcodec_open2(made.context.get(), made.codec, nullptr);
}

// Why a decoder could not be opened.
Refusal decoder_refusal(int error) {
  if (error == AVERROR(ENOMEM)) return {Reason::NoMemory, error};
  return {error == AVERROR_DECODER_NOT_FOUND ? Reason::NoPictureDecoder : Reason::DecoderFailed, error};
}

// Why the input could not be opened or read: a file that names others is a
// playlist, whichever step met it.
Refusal open_refusal(Reason reason, int error) {
  if (own_reason(error) == Reason::Playlist) return {Reason::Playlist, 0};
  return {reason, error};
}

// Marks the track of stream i that cannot be decoded: a conversion leaves it out.
void mark_undecodable(TrackList& tracks, const AVFormatContext* input, unsigned i) {
  const AVMediaType type = input->streams[i]->codecpar->codec_type;
  if (type != AVMEDIA_TYPE_AUDIO && type != AVMEDIA_TYPE_SUBTITLE) return;
  std::vector<TrackInfo>& list = type == AVMEDIA_TYPE_AUDIO ? tracks.sound : tracks.subtitles;
  for (TrackInfo& track : list) {
    if (track.stream_index == static_cast<int>(i)) track.undecodable = true;
  }
}

void record_duration(JobRecord& job, const AVFormatContext* input) {
  job.range_start_us = 0;
  job.duration_us = input->duration;
}

}  // namespace

Refusal probe_file(JobRecord& job, EngineGlobals& globals) {
  ProbeRelease release{job, globals};
  clear_probe_fields(job);
  job.probe_tracks = TrackList{};
  const Refusal file = check_local_file(job.probe_path);
  if (file.refused()) return file;
  int ret = open_local_input(job.probe_path, globals.input_context);
  if (ret < 0) return open_refusal(Reason::NotOpened, ret);
  AVFormatContext* input = globals.input_context.get();
  ret = avformat_find_stream_info(input, nullptr);
  if (ret < 0) return open_refusal(Reason::NoStreamInfo, ret);
  job.probe_tracks = read_track_list(input);
  allocate_stream_slots(globals);

  // The picture fields describe the file's picture, never a cover or an
  // alpha plane: the stream a conversion takes. A picture none of whose
  // streams can be decoded cannot be converted either.
  const std::vector<unsigned> pictures = picture_candidates(input);
  const StreamChoice picture = first_decodable(pictures, [&](unsigned i) { return open_probe_decoder(globals, i); });
  if (picture.index < 0 && picture.error < 0) return decoder_refusal(picture.error);
  if (picture.index >= 0) {
    const AVStream* stream = input->streams[picture.index];
    record_video(job, input, globals.stream_slots[picture.index].decoder.get(), stream);
    record_duration(job, input);
  }
  // Every other stream that can be decoded. The profile is the last video
  // stream's, a cover's too.
  int video_index = -1;
  for (unsigned i = 0; i < input->nb_streams; ++i) {
    AVStream* stream = input->streams[i];
    if (text_subtitle(stream)) {
      ret = check_subtitle_decoder(stream);
      if (ret == AVERROR(ENOMEM)) return {Reason::NoMemory, ret};
      if (ret < 0) mark_undecodable(job.probe_tracks, input, i);
      continue;
    }
    if (excluded_stream(stream)) continue;
    if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) video_index = static_cast<int>(i);
    if (cover_picture(stream)) continue;
    // The picture's other candidates are passed over, as a conversion does.
    if (std::find(pictures.begin(), pictures.end(), i) != pictures.end()) continue;
    // A track that cannot be decoded is left out; the file is converted from the others.
    ret = open_probe_decoder(globals, i);
    if (ret == AVERROR(ENOMEM)) return {Reason::NoMemory, ret};
    if (ret < 0) {
      mark_undecodable(job.probe_tracks, input, i);
      continue;
    }
    record_duration(job, input);
  }
  // The sound fields describe the track a conversion takes; the tracks
  // ranked before it cannot be decoded.
  for (const unsigned i : sound_candidates(input)) {
    if (const AVCodecContext* dec = globals.stream_slots[i].decoder.get()) {
      record_audio(job, dec);
      break;
    }
    for (TrackInfo& track : job.probe_tracks.sound) {
      if (track.stream_index == static_cast<int>(i)) track.ahead_of_main = true;
    }
  }
  if (job.video_bit_rate == 0) job.video_bit_rate = saturated(input->bit_rate);
  av_dump_format(input, 0, job.probe_path.c_str(), 0);
  if (video_index >= 0) job.video_profile = input->streams[video_index]->codecpar->profile;
  if (picture.index >= 0 && input->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE) {
    // An elementary stream: its duration and rate come from what is read.
    const AVStream* stream = input->streams[picture.index];
    job.duration_us = read_duration(input);
    job.video_bit_rate =
        saturated(source_video_rate(input, stream, globals.stream_slots[picture.index].decoder.get(), job.duration_us));
  }
  // A cover is no video: a file of sound with or without one is refused alike.
  if (picture.index < 0) return {sound_candidates(input).empty() ? Reason::NoVideo : Reason::SoundOnly, 0};
  if (job.range_start_us < 0) return {Reason::BadStart, 0};
  return {};
}

int probe_result(const Refusal& refusal) {
  switch (refusal.reason) {
    case Reason::None:
    case Reason::BadStart: return 0;
    case Reason::NoStreamInfo: return kProbeNoStreamInfo;
    case Reason::NoMemory: return kProbeNoMemory;
    case Reason::NoPictureDecoder:
    case Reason::DecoderFailed: return refusal.error;
    default: return kProbeNoVideo;  // not there, not readable, not opened, or no video
  }
}

int probe_media(JobRecord& job, EngineGlobals& globals) { return probe_result(probe_file(job, globals)); }

}  // namespace corvane
