#include "engine/input/probe.h"

#include <algorithm>
#include <limits>

#include "engine/run/engine_globals.h"
#include "engine/input/local_file.h"
#include "engine/input/read_duration.h"
#include "engine/input/source_rate.h"
#include "engine/input/stream_rules.h"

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

}  // namespace

int probe_media(JobRecord& job, EngineGlobals& globals) {
  ProbeRelease release{job, globals};
  clear_probe_fields(job);
  job.probe_tracks = TrackList{};
  if (open_local_input(job.probe_path, globals.input_context) < 0) return kProbeNoVideo;
  AVFormatContext* input = globals.input_context.get();
  if (avformat_find_stream_info(input, nullptr) < 0) return kProbeNoStreamInfo;
  job.probe_tracks = read_track_list(input);
  allocate_stream_slots(globals);

  // The picture fields describe the file's picture, never a cover or an
  // alpha plane. The profile is the last video stream's, and a file whose
  // only picture is a cover still has one.
  const std::vector<unsigned> pictures = picture_candidates(input);
  const int picture_index = pictures.empty() ? -1 : static_cast<int>(pictures.front());
  int video_index = -1;
  for (unsigned i = 0; i < input->nb_streams; ++i) {
    AVStream* stream = input->streams[i];
    if (excluded_stream(stream)) continue;
    if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) video_index = static_cast<int>(i);
    if (cover_picture(stream)) continue;
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) continue;
    av::CodecContextPtr dec(avcodec_alloc_context3(codec));
    if (!dec) return kProbeNoMemory;
    int ret = avcodec_parameters_to_context(dec.get(), stream->codecpar);
    if (ret < 0) return ret;
    const bool is_video = dec->codec_type == AVMEDIA_TYPE_VIDEO;
    const bool is_audio = dec->codec_type == AVMEDIA_TYPE_AUDIO;
    if (is_video || is_audio) {
      if (is_video) dec->framerate = av_guess_frame_rate(input, stream, nullptr);
      ret = avcodec_open2(dec.get(), codec, nullptr);
      if (ret < 0) return ret;
    }
    if (is_video && static_cast<int>(i) == picture_index) record_video(job, input, dec.get(), stream);
    globals.stream_slots[i].decoder = std::move(dec);
    job.range_start_us = 0;
    job.duration_us = input->duration;
  }
  // A picture that cannot be decoded cannot be converted either.
  if (picture_index >= 0 && !globals.stream_slots[picture_index].decoder) return AVERROR_DECODER_NOT_FOUND;
  // The sound fields describe the track a conversion takes.
  for (const unsigned i : sound_candidates(input)) {
    if (const AVCodecContext* dec = globals.stream_slots[i].decoder.get()) {
      record_audio(job, dec);
      break;
    }
  }
  if (job.video_bit_rate == 0) job.video_bit_rate = saturated(input->bit_rate);
  av_dump_format(input, 0, job.probe_path.c_str(), 0);
  if (video_index >= 0) job.video_profile = input->streams[video_index]->codecpar->profile;
  const AVCodecContext* picture_dec = picture_index >= 0 ? globals.stream_slots[picture_index].decoder.get() : nullptr;
  if (picture_dec && input->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE) {
    // An elementary stream: its duration and rate come from what is read.
    job.duration_us = read_duration(input);
    job.video_bit_rate =
        saturated(source_video_rate(input, input->streams[picture_index], picture_dec, job.duration_us));
  }
  return video_index >= 0 ? 0 : kProbeNoVideo;
}

}  // namespace corvane
