#include "cli/input_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern "C" {
#include <libavutil/error.h>
}

#include "cli/json_object.h"
#include "engine/input/local_file.h"
#include "engine/input/probe.h"
#include "engine/input/probe_text.h"
#include "platform/shown_name.h"

namespace corvane::cli {
namespace {

using platform::shown_name;

std::string refusal_reason(int result) {
  switch (result) {
    case kProbeNoVideo:
      return "cannot be opened or has no video stream";
    case kProbeNoStreamInfo:
      return "its stream information cannot be read";
    case kProbeNoMemory:
      return "out of memory";
    case AVERROR_DECODER_NOT_FOUND:
      return "its picture cannot be decoded (no decoder for it)";
    default: {
      char text[AV_ERROR_MAX_STRING_SIZE] = {};
      av_strerror(result, text, sizeof text);
      return std::string("a decoder cannot be opened (") + text + ")";
    }
  }
}

// Why path cannot be read as a file, in the system's words; empty when it can.
std::string unreadable_reason(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::strerror(errno);
  struct stat info {};
  const bool folder = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
  ::close(fd);
  return folder ? std::strerror(EISDIR) : std::string();
}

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
  // Refused before anything opens it: a FIFO or a device would never end.
  std::string special = not_regular_file(path);
  if (!special.empty()) return special;
  job.probe_path = path;
  const int result = probe_media(job, globals);
  if (result == kProbeNoVideo) {
    const std::string unreadable = unreadable_reason(path);
    if (!unreadable.empty()) return unreadable;
  }
  if (result < 0) return refusal_reason(result);
  if (job.range_start_us < 0) return "its start time is unusable";
  return {};
}

std::string probe_line(const std::string& path, const JobRecord& job) {
  const ProbeTexts texts = probe_texts(path, job);
  return shown_name(path) + '\t' + texts.extension + '\t' + texts.duration + '\t' + texts.picture_size + '\t' +
         texts.bit_rate + '\t' + texts.frame_rate + '\t' + texts.profile;
}

std::string probe_json(const std::string& path, const JobRecord& job) {
  const ProbeTexts texts = probe_texts(path, job);
  return JsonObject()
      .add("path", path)
      .add("extension", texts.extension)
      .add("duration", texts.duration)
      .add("size", texts.picture_size)
      .add("bit_rate", texts.bit_rate)
      .add("frame_rate", texts.frame_rate)
      .add("profile", texts.profile)
      .add("duration_seconds", job.duration_us > 0 ? job.duration_us / 1e6 : 0.0, 3)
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
