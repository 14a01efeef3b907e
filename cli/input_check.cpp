/*
 * Runs the media probe on one input and writes what it found as a tab-separated line or a JSON
 * object. The JobRecord carries the data between the steps: probe_input fills it, and the two
 * writers read it, so they must come after a probe of the same path and before the record is used
 * for another. Both writers take their display texts from probe_texts, so those agree in either
 * form.
 */
#include "cli/input_check.h"

#include "cli/json_object.h"
#include "engine/input/probe.h"
#include "engine/input/probe_text.h"
#include "engine/run/failure_text.h"
#include "platform/shown_name.h"

namespace corvane::cli {
namespace {

using platform::shown_name;

// Subtitles also say whether they are pictures, which a conversion leaves out.
std::vector<JsonObject> track_objects(const std::vector<TrackInfo>& tracks, bool subtitles) {
  std::vector<JsonObject> objects;
  for (const TrackInfo& track : tracks) {
    JsonObject object;
    object.add("codec", track.codec)
        .add("language", track.language)
        .add("default", track.default_mark)
        .add("commentary", track.commentary)
        .add("hearing_impaired", track.hearing_impaired)
        .add("visual_impaired", track.visual_impaired)
        .add("forced", track.forced);
    if (subtitles) object.add("picture", track.picture);
    objects.push_back(object);
  }
  return objects;
}

}  // namespace

std::string probe_input(const std::string& path, JobRecord& job, EngineGlobals& globals) {
  // probe_file is given no path of its own, so the record must name the file before the call.
  job.probe_path = path;
  return reason_text(probe_file(job, globals));
}

std::string probe_line(const std::string& path, const JobRecord& job) {
  const ProbeTexts texts = probe_texts(path, job);
  // The order of the fields is fixed, and only the tabs tell them apart: an empty text still keeps
  // its place.
  return shown_name(path) + '\t' + texts.extension + '\t' + texts.duration + '\t' + texts.picture_size + '\t' +
         texts.bit_rate + '\t' + texts.frame_rate + '\t' + texts.profile;
}

std::string probe_json(const std::string& path, const JobRecord& job) {
  const ProbeTexts texts = probe_texts(path, job);
  // Microseconds become seconds with three decimals, so 1500000 is written as 1.500; a duration of
  // zero or less is written as 0.000.
  return JsonObject()
      .add_path("path", path)
      .add("extension", texts.extension)
      .add("duration", texts.duration)
      .add("size", texts.picture_size)
      .add("bit_rate", texts.bit_rate)
      .add("frame_rate", texts.frame_rate)
      .add("profile", texts.profile)
      .add("duration_seconds", job.duration_us > 0 ? static_cast<double>(job.duration_us) / 1e6 : 0.0, 3)
      .add("width", job.source_width)
      .add("height", job.source_height)
      .add("sample_rate", job.audio_sample_rate)
      .add("channels", job.audio_channels)
      .add("sound_tracks", track_objects(job.probe_tracks.sound, false))
      .add("subtitles", track_objects(job.probe_tracks.subtitles, true))
      .add("chapters", job.probe_tracks.chapters)
      .text();
}

}  // namespace corvane::cli
