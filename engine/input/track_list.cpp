/*
 * Builds the list of a file's sound and subtitle tracks from its streams, and words parts of that
 * list for display. The reader fills in what the stream headers tell; the undecodable and
 * ahead_of_main marks start false and are set later by the probe, once it has tried the decoders.
 * Until then the two undecodable texts come out empty.
 */
#include "engine/input/track_list.h"

#include "engine/input/stream_rules.h"

namespace corvane {
namespace {

TrackInfo describe_track(const AVStream* stream) {
  TrackInfo track;
  track.codec = avcodec_get_name(stream->codecpar->codec_id);
  if (const AVDictionaryEntry* language = av_dict_get(stream->metadata, "language", nullptr, 0)) {
    track.language = language->value;
  }
  const int marks = stream->disposition;
  track.default_mark = marks & AV_DISPOSITION_DEFAULT;
  track.commentary = marks & AV_DISPOSITION_COMMENT;
  track.hearing_impaired = marks & AV_DISPOSITION_HEARING_IMPAIRED;
  track.visual_impaired = marks & AV_DISPOSITION_VISUAL_IMPAIRED;
  track.forced = marks & AV_DISPOSITION_FORCED;
  // False for a sound stream too, since the rule tests the stream type first.
  track.picture = picture_subtitle(stream);
  track.stream_index = stream->index;
  return track;
}

}  // namespace

int TrackList::picture_subtitles() const {
  int count = 0;
  for (const TrackInfo& track : subtitles) count += track.picture ? 1 : 0;
  return count;
}

// One name per track, so two tracks of the same codec name it twice.
std::string TrackList::picture_subtitle_codecs() const {
  std::string names;
  for (const TrackInfo& track : subtitles) {
    if (!track.picture) continue;
    if (!names.empty()) names += ", ";
    names += track.codec;
  }
  return names;
}

std::string TrackList::undecodable_tracks(bool all_tracks) const {
  std::string names;
  const auto add = [&names](const std::vector<TrackInfo>& tracks, const char* kind, bool all) {
    for (size_t i = 0; i < tracks.size(); ++i) {
      // Without all, a track must be both undecodable and ahead of the main one.
      if (!tracks[i].undecodable || !(all || tracks[i].ahead_of_main)) continue;
      if (!names.empty()) names += ", ";
      // The number is the track's place in its own list, counted from 1 with decodable tracks
      // included: if only the second of three fails, it is "sound track 2".
      names += kind + std::to_string(i + 1) + " (" + tracks[i].codec + ")";
    }
  };
  add(sound, "sound track ", all_tracks);
  // The probe ranks only sound against a main track, so subtitles have a place only in the full
  // list.
  if (all_tracks) add(subtitles, "subtitle track ", true);
  return names;
}

std::string TrackList::undecodable_codecs() const {
  std::string names;
  for (const std::vector<TrackInfo>* tracks : {&sound, &subtitles}) {
    for (const TrackInfo& track : *tracks) {
      if (!track.undecodable) continue;
      if (!names.empty()) names += ", ";
      names += track.codec;
    }
  }
  return names;
}

TrackList read_track_list(const AVFormatContext* input) {
  TrackList list;
  for (unsigned i = 0; i < input->nb_streams; ++i) {
    const AVStream* stream = input->streams[i];
    const AVMediaType type = stream->codecpar->codec_type;
    // The exclusion rule rejects every subtitle, so it is applied to sound alone.
    if (type == AVMEDIA_TYPE_AUDIO && !excluded_stream(stream)) list.sound.push_back(describe_track(stream));
    if (type == AVMEDIA_TYPE_SUBTITLE) list.subtitles.push_back(describe_track(stream));
  }
  list.chapters = static_cast<int>(input->nb_chapters);
  return list;
}

}  // namespace corvane
