/*
 * Turns the numbers a probe left in the job record into display strings, working from the record
 * and the path text alone.
 */
#include "engine/input/probe_text.h"

#include <cstdio>

#include "engine/input/duration_text.h"

namespace corvane {

ProbeTexts probe_texts(const std::string& path, const JobRecord& job) {
  ProbeTexts texts;
  const size_t dot = path.rfind('.');
  texts.extension = dot == std::string::npos ? path : path.substr(dot + 1);
  texts.duration = format_duration_ms(job.duration_us / 1000);
  texts.picture_size = std::to_string(job.source_width) + "*" + std::to_string(job.source_height);
  // Integer division drops the remainder: 1499999 bits per second shows as "1499kbps".
  texts.bit_rate = std::to_string(job.video_bit_rate / 1000) + "kbps";
  // A rate the probe could not tell (denominator 0) shows as 0.
  const double rate = job.source_frame_rate_den == 0
                          ? 0.0
                          : static_cast<double>(job.source_frame_rate_num) / job.source_frame_rate_den;
  char rate_text[64];
  // The minimum width of 5 pads rates below 10 with a space, so 8/1 lines up with 24/1.
  std::snprintf(rate_text, sizeof rate_text, "%5.2ffps", rate);
  texts.frame_rate = rate_text;
  texts.profile = std::to_string(job.video_profile);
  return texts;
}

}  // namespace corvane
