#pragma once
// The texts a probed file shows in the file list (and in corvane-cli --probe).
#include <string>

#include "engine/run/job_record.h"

namespace corvane {

struct ProbeTexts {
  std::string extension;     // after the last "." of the path; the whole path without one
  std::string duration;      // HH:MM:SS.mmm
  std::string picture_size;  // "1920*1080"
  std::string bit_rate;      // "1500kbps"
  std::string frame_rate;    // "29.97fps", " 8.00fps"
  std::string profile;       // video profile number
};

// Texts for the file at path from the probe results left in job.
ProbeTexts probe_texts(const std::string& path, const JobRecord& job);

}  // namespace corvane
