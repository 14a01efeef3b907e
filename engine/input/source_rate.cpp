#include "engine/input/source_rate.h"

namespace corvane {
namespace {

// The all-ones rate field of an MPEG-1 sequence header, in bits per second.
constexpr int64_t kVariableRateMarker = 0x3FFFF * 400;
// A declared rate this many times the file's own is no rate of this file.
constexpr int64_t kMostAboveFileRate = 2;
// Bits per pixel and picture below which a rate is low for its size.
constexpr double kLowBitsPerPixel = 0.02;

// The whole file's bits per second, from its size and duration; 0 when unknown.
int64_t file_rate(const AVFormatContext* input, int64_t duration) {
  if (duration <= 0 && input->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE) duration = input->duration;
  if (!input->pb || duration <= 0) return 0;
  const int64_t size = avio_size(input->pb);
  if (size <= 0) return 0;
  return av_rescale(size * 8, AV_TIME_BASE, duration);
}

}  // namespace

int64_t source_video_rate(const AVFormatContext* input, const AVStream* stream, const AVCodecContext* dec,
                          int64_t duration) {
  const int64_t declared = dec->bit_rate > 0 ? dec->bit_rate : stream->codecpar->bit_rate;
  const int64_t whole = file_rate(input, duration);
  if (declared == kVariableRateMarker) return whole;
  if (declared > 0 && whole > 0 && declared > kMostAboveFileRate * whole) return whole;
  return declared;
}

bool low_rate_for_size(int64_t bit_rate, int width, int height, AVRational frame_rate) {
  if (bit_rate <= 0 || width <= 0 || height <= 0 || frame_rate.num <= 0 || frame_rate.den <= 0) return false;
  const double pixels_per_second = static_cast<double>(width) * height * av_q2d(frame_rate);
  return static_cast<double>(bit_rate) < kLowBitsPerPixel * pixels_per_second;
}

}  // namespace corvane
