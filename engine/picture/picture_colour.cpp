/*
 * Settles which primaries, transfer, matrix and range a picture has and which its output gets.
 * Tags are read from a decoder, frame or encoder into a PictureColour; tagged_or_assumed fills the
 * gaps from pixel format and height, output_colour derives the output's values from a source, and
 * tag_codec writes them to a codec. Nothing here changes pixels, so the tags hold only if the
 * conversion done elsewhere matches them.
 */
#include "engine/picture/picture_colour.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace corvane {
namespace {

constexpr int kHighDefinitionLines = 720;

// A format without a descriptor counts as not RGB.
bool rgb_format(AVPixelFormat format) {
  const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
  return desc && (desc->flags & AV_PIX_FMT_FLAG_RGB);
}

// The formats that mean full range by themselves.
bool full_range_format(AVPixelFormat format) {
  switch (format) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ440P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUVJ411P:
      return true;
    default:
      return false;
  }
}

bool usual_matrix(AVColorSpace matrix) {
  return matrix == AVCOL_SPC_BT709 || matrix == AVCOL_SPC_SMPTE170M || matrix == AVCOL_SPC_BT470BG;
}

// 720 lines already count as high definition, 719 do not.
AVColorSpace assumed_matrix(int height) {
  return height >= kHighDefinitionLines ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M;
}

// The two BT.601 matrices are the same numbers.
bool same_matrix(AVColorSpace a, AVColorSpace b) {
  // Maps one BT.601 tag onto the other before comparing; other matrices stand for themselves.
  const auto family = [](AVColorSpace m) { return m == AVCOL_SPC_BT470BG ? AVCOL_SPC_SMPTE170M : m; };
  return family(a) == family(b);
}

}  // namespace

PictureColour tagged_or_assumed(const PictureColour& tagged, AVPixelFormat format, int height) {
  PictureColour colour = tagged;
  const bool high = height >= kHighDefinitionLines;
  // PAL-sized pictures follow the European primaries, the others the American ones.
  const bool pal = height == 576 || height == 288;
  // Reserved values say as little as a missing tag, so they are replaced too.
  if (colour.primaries == AVCOL_PRI_UNSPECIFIED || colour.primaries == AVCOL_PRI_RESERVED0 ||
      colour.primaries == AVCOL_PRI_RESERVED) {
    colour.primaries = high ? AVCOL_PRI_BT709 : (pal ? AVCOL_PRI_BT470BG : AVCOL_PRI_SMPTE170M);
  }
  if (colour.transfer == AVCOL_TRC_UNSPECIFIED || colour.transfer == AVCOL_TRC_RESERVED0 ||
      colour.transfer == AVCOL_TRC_RESERVED) {
    colour.transfer = high ? AVCOL_TRC_BT709 : AVCOL_TRC_SMPTE170M;
  }
  // The pixel format outweighs the tag both ways: RGB pixels get the RGB matrix whatever was
  // tagged, and an RGB tag on YUV pixels is replaced by a guess from the height.
  if (rgb_format(format)) {
    colour.matrix = AVCOL_SPC_RGB;
  } else if (colour.matrix == AVCOL_SPC_UNSPECIFIED || colour.matrix == AVCOL_SPC_RESERVED ||
             colour.matrix == AVCOL_SPC_RGB) {
    colour.matrix = high ? AVCOL_SPC_BT709 : (pal ? AVCOL_SPC_BT470BG : AVCOL_SPC_SMPTE170M);
  }
  // These formats are full range even where the tag says limited; for others a given tag stays.
  if (rgb_format(format) || full_range_format(format)) {
    colour.range = AVCOL_RANGE_JPEG;
  } else if (colour.range == AVCOL_RANGE_UNSPECIFIED) {
    colour.range = AVCOL_RANGE_MPEG;
  }
  return colour;
}

PictureColour decoder_colour(const AVCodecContext* dec) {
  return PictureColour{dec->color_primaries, dec->color_trc, dec->colorspace, dec->color_range};
}

// Goes field by field: a frame that gives only its matrix keeps the stream's primaries, transfer
// and range.
PictureColour frame_colour(const AVFrame* frame, const PictureColour& stream) {
  PictureColour colour = stream;
  if (frame->color_primaries != AVCOL_PRI_UNSPECIFIED) colour.primaries = frame->color_primaries;
  if (frame->color_trc != AVCOL_TRC_UNSPECIFIED) colour.transfer = frame->color_trc;
  if (frame->colorspace != AVCOL_SPC_UNSPECIFIED) colour.matrix = frame->colorspace;
  if (frame->color_range != AVCOL_RANGE_UNSPECIFIED) colour.range = frame->color_range;
  return colour;
}

PictureColour output_colour(const PictureColour& source, AVPixelFormat source_format, int output_height,
                            bool converted) {
  PictureColour out = source;
  // Pictures passed on without conversion keep the source's tags, range included.
  if (!converted) return out;
  out.range = AVCOL_RANGE_MPEG;
  const AVColorSpace wanted = assumed_matrix(output_height);
  // RGB pictures are made into the matrix players assume; so are pictures in
  // one of the usual matrices whose output a player would read in the other.
  if (rgb_format(source_format) || source.matrix == AVCOL_SPC_RGB ||
      (usual_matrix(source.matrix) && !same_matrix(source.matrix, wanted))) {
    // A BT.709 source made into 480 lines becomes SMPTE170M, while a BT470BG one keeps its tag, as
    // the numbers are the same. A matrix outside the usual ones, such as BT.2020, is left alone
    // here.
    out.matrix = wanted;
  }
  // Comes last so that it overrides the choice by height: a high dynamic range source gets BT.709
  // throughout, even at 480 lines.
  if (high_dynamic_range(source)) {
    out.primaries = AVCOL_PRI_BT709;
    out.transfer = AVCOL_TRC_BT709;
    out.matrix = AVCOL_SPC_BT709;
  }
  return out;
}

// Judged by the transfer alone, PQ or HLG; wide primaries do not count.
bool high_dynamic_range(const PictureColour& colour) {
  return colour.transfer == AVCOL_TRC_SMPTE2084 || colour.transfer == AVCOL_TRC_ARIB_STD_B67;
}

void tag_codec(AVCodecContext* codec, const PictureColour& colour) {
  codec->color_primaries = colour.primaries;
  codec->color_trc = colour.transfer;
  codec->colorspace = colour.matrix;
  codec->color_range = colour.range;
}

PictureColour encoder_colour(const AVCodecContext* enc) {
  return PictureColour{enc->color_primaries, enc->color_trc, enc->colorspace, enc->color_range};
}

// FFmpeg gives 0/1 for an unknown shape; that and any other ratio that is not positive become
// square pixels, so callers can divide by either part.
AVRational pixel_shape(AVRational sample_aspect) {
  if (sample_aspect.num <= 0 || sample_aspect.den <= 0) return AVRational{1, 1};
  return sample_aspect;
}

}  // namespace corvane
