#pragma once
// A picture's shape and colour beyond its pixels: the display shape of its
// pixels and its primaries, transfer, matrix and range. What players take an
// untagged picture for, and what the output is tagged with.
#include "engine/av_ptr.h"

namespace corvane {

struct PictureColour {
  AVColorPrimaries primaries = AVCOL_PRI_UNSPECIFIED;
  AVColorTransferCharacteristic transfer = AVCOL_TRC_UNSPECIFIED;
  AVColorSpace matrix = AVCOL_SPC_UNSPECIFIED;
  AVColorRange range = AVCOL_RANGE_UNSPECIFIED;
};

// What a picture in this pixel format and of this many lines is: its tagged
// fields, the others as players assume them (BT.601 below 720 lines, BT.709
// from there up; limited range unless the format is a full-range one).
PictureColour tagged_or_assumed(const PictureColour& tagged, AVPixelFormat format, int height);

// The decoder's tags.
PictureColour decoder_colour(const AVCodecContext* dec);

// A picture's own tags, the stream's where it has none. Some codecs (VP8)
// give their matrix with each picture and none for the stream.
PictureColour frame_colour(const AVFrame* frame, const PictureColour& stream);

// What the output is tagged with: the source's colour, converted to the
// matrix players assume for the output's lines where the picture is scaled
// anyway and the source has one of the two usual matrices, and in limited
// range wherever it is converted. source: as tagged_or_assumed gives it.
PictureColour output_colour(const PictureColour& source, AVPixelFormat source_format, int output_height,
                            bool converted);

// The high dynamic range transfers (PQ, HLG).
bool high_dynamic_range(const PictureColour& colour);

// Writes the colour into the codec context's fields: an encoder's tags, or
// the stream colour of a decoder.
void tag_codec(AVCodecContext* codec, const PictureColour& colour);

// What the encoder is tagged with.
PictureColour encoder_colour(const AVCodecContext* enc);

// Display shape of one pixel; square for an unknown one.
AVRational pixel_shape(AVRational sample_aspect);

}  // namespace corvane
