#pragma once
// Expectations on a converted file, for the GoogleTest suites.
#include <gtest/gtest.h>

#include <string>

#include "support/media_probe.h"

namespace corvane::test {

// An output as the program writes it: one H.264 picture of this size, AAC
// stereo sound at this rate, and the whole file decodes without an error.
inline void expect_h264_aac(const std::string& path, int width, int height, int sample_rate) {
  SCOPED_TRACE(path);
  const auto video = streams_of_type(path, "video");
  const auto audio = streams_of_type(path, "audio");
  ASSERT_EQ(video.size(), 1u);
  ASSERT_GE(audio.size(), 1u);
  EXPECT_EQ(video[0].at("codec_name"), "h264");
  EXPECT_EQ(video[0].at("width"), std::to_string(width));
  EXPECT_EQ(video[0].at("height"), std::to_string(height));
  EXPECT_EQ(audio[0].at("codec_name"), "aac");
  EXPECT_EQ(audio[0].at("channels"), "2");
  EXPECT_EQ(audio[0].at("sample_rate"), std::to_string(sample_rate));
  EXPECT_EQ(decode_errors(path), "");
}

}  // namespace corvane::test
