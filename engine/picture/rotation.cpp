/*
 * Reads a stream's clockwise rotation, splits it between turning pixels and tagging the output,
 * and gives the filters or writes the display matrix for it. For a given job and angle, at most
 * one of pixel_rotation and shown_rotation is nonzero, so a picture is not turned twice.
 * picture_filters appends what turn_filters returns to its chain.
 */
#include "engine/picture/rotation.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <libavutil/display.h>
}

namespace corvane {
namespace {

// Stream side data moved into the codec parameters in newer libavformat.
#if LIBAVFORMAT_VERSION_INT >= AV_VERSION_INT(60, 15, 100)
#define CORVANE_CODECPAR_SIDE_DATA 1
#else
#define CORVANE_CODECPAR_SIDE_DATA 0
#endif

// Null unless all nine 32-bit entries (36 bytes) are there; the pointer borrows the stream's own
// side data.
const int32_t* display_matrix(const AVStream* stream) {
#if CORVANE_CODECPAR_SIDE_DATA
  const AVPacketSideData* side = av_packet_side_data_get(
      stream->codecpar->coded_side_data, stream->codecpar->nb_coded_side_data, AV_PKT_DATA_DISPLAYMATRIX);
  if (!side || side->size < 9 * sizeof(int32_t)) return nullptr;
  return reinterpret_cast<const int32_t*>(side->data);
#else
  size_t size = 0;
  const uint8_t* data = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
  if (!data || size < 9 * sizeof(int32_t)) return nullptr;
  return reinterpret_cast<const int32_t*>(data);
#endif
}

// Flips the sign and wraps into 0..359: 90 counter-clockwise gives -90, then 270. The remainder
// keeps the sign of a negative value, hence the added 360.
int32_t clockwise_degrees(double counter_clockwise) {
  long degrees = -std::lround(counter_clockwise) % 360;
  return static_cast<int32_t>(degrees < 0 ? degrees + 360 : degrees);
}

}  // namespace

int32_t read_rotation(const AVStream* stream) {
  // A "rotate" tag wins over the matrix; text without a leading number counts as 0.
  if (const AVDictionaryEntry* tag = av_dict_get(stream->metadata, "rotate", nullptr, 0)) {
    return static_cast<int32_t>(std::strtol(tag->value, nullptr, 10));
  }
  const int32_t* matrix = display_matrix(stream);
  if (!matrix) return 0;
  const double angle = av_display_rotation_get(matrix);  // counter-clockwise
  return std::isnan(angle) ? 0 : clockwise_degrees(angle);
}

int write_rotation(AVStream* stream, int32_t degrees) {
  constexpr size_t kMatrixSize = 9 * sizeof(int32_t);
#if CORVANE_CODECPAR_SIDE_DATA
  AVPacketSideData* side = av_packet_side_data_new(&stream->codecpar->coded_side_data,
                                                   &stream->codecpar->nb_coded_side_data,
                                                   AV_PKT_DATA_DISPLAYMATRIX, kMatrixSize, 0);
  if (!side) return AVERROR(ENOMEM);
  int32_t* matrix = reinterpret_cast<int32_t*>(side->data);
#else
  int32_t* matrix =
      reinterpret_cast<int32_t*>(av_stream_new_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, kMatrixSize));
  if (!matrix) return AVERROR(ENOMEM);
#endif
  // Filled in place, as the stream's parameters or the stream already own the buffer.
  av_display_rotation_set(matrix, static_cast<double>(degrees));
  return 0;
}

int32_t pixel_rotation(const JobRecord& job, int32_t degrees) {
  const bool quarter_turns = degrees == 90 || degrees == 180 || degrees == 270;
  // Other angles, such as 45, stay with shown_rotation.
  return quarter_turns && !job.keep_source_size ? degrees : 0;
}

int32_t shown_rotation(const JobRecord& job, int32_t degrees) {
  return pixel_rotation(job, degrees) != 0 ? 0 : degrees;
}

std::string turn_filters(int32_t degrees) {
  switch (degrees) {
    case 90: return "transpose=clock";
    case 180: return "hflip,vflip";
    case 270: return "transpose=cclock";
    // Empty adds no filter.
    default: return "";
  }
}

}  // namespace corvane
