/*
 * Checks the texts probe_texts makes from a path and a filled job record; no file is probed, as
 * the fields are set by hand.
 */
#include "engine/input/probe_text.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(ProbeText, RowTextsFromProbeResults) {
  auto job = std::make_unique<JobRecord>();
  // 5025.123456 seconds are 1 h 23 min 45.123 s. The bit rate below is cut, not rounded: 1500999
  // gives 1500.
  job->duration_us = 5025123456;
  job->source_width = 1920;
  job->source_height = 1080;
  job->video_bit_rate = 1500999;
  job->source_frame_rate_num = 60000;
  job->source_frame_rate_den = 1001;
  job->video_profile = 100;
  const ProbeTexts t = probe_texts("/v/Clip.Final.MOV", *job);
  EXPECT_EQ(t.extension, "MOV");
  EXPECT_EQ(t.duration, "01:23:45.123");
  EXPECT_EQ(t.picture_size, "1920*1080");
  EXPECT_EQ(t.bit_rate, "1500kbps");
  EXPECT_EQ(t.frame_rate, "59.94fps");
  EXPECT_EQ(t.profile, "100");
}

TEST(ProbeText, SlowRatesGetALeadingSpaceAndUnknownRatesShowZero) {
  auto job = std::make_unique<JobRecord>();
  job->source_frame_rate_num = 8;
  job->source_frame_rate_den = 1;
  EXPECT_EQ(probe_texts("a.mp4", *job).frame_rate, " 8.00fps");
  // A zero denominator must not be divided by; it shows as a rate of zero.
  job->source_frame_rate_den = 0;
  EXPECT_EQ(probe_texts("a.mp4", *job).frame_rate, " 0.00fps");
  EXPECT_EQ(probe_texts("noext", *job).extension, "noext");
}

}  // namespace
}  // namespace corvane
