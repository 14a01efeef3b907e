#include "cli/input_check.h"

extern "C" {
#include <libavutil/error.h>
}

#include "engine/local_file.h"
#include "engine/probe.h"
#include "engine/probe_text.h"

namespace corvane::cli {
namespace {

std::string refusal_reason(int result) {
  switch (result) {
    case kProbeNoVideo:
      return "cannot be opened or has no video stream";
    case kProbeNoStreamInfo:
      return "its stream information cannot be read";
    case kProbeNoMemory:
      return "out of memory";
    default: {
      char text[AV_ERROR_MAX_STRING_SIZE] = {};
      av_strerror(result, text, sizeof text);
      return std::string("a decoder cannot be opened (") + text + ")";
    }
  }
}

}  // namespace

std::string probe_input(const std::string& path, JobRecord& job) {
  // Refused before anything opens it: a FIFO or a device would never end.
  std::string special = not_regular_file(path);
  if (!special.empty()) return special;
  job.probe_path = path;
  const int result = probe_media(job);
  if (result < 0) return refusal_reason(result);
  if (job.range_start_us < 0) return "its start time is unusable";
  return {};
}

std::string probe_line(const std::string& path, const JobRecord& job) {
  const ProbeTexts texts = probe_texts(path, job);
  return path + '\t' + texts.extension + '\t' + texts.duration + '\t' + texts.picture_size + '\t' +
         texts.bit_rate + '\t' + texts.frame_rate + '\t' + texts.profile;
}

}  // namespace corvane::cli
