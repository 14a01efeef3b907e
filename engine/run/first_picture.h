#pragma once
// The stream's colour as its first decoded picture tells it. Some codecs
// (VP8) give their matrix with each picture and none for the stream, and the
// output's tags and matrix change are decided before the conversion decodes
// its first picture.
#include <string>

#include "engine/run/engine_globals.h"

namespace corvane {

// Decodes the kept picture stream's first picture from a second opening of
// path (the conversion's own reading stays at the start) with a decoder of
// its own, and gives the stream's decoder that picture's colour tags where
// it has them. The decoder is left as it was for codecs whose pictures take
// their tags from the stream's headers (H.264, HEVC, MPEG-2), when the stream
// tells all four tags itself, or when no picture comes within the first few
// megabytes.
void take_first_picture_colour(const std::string& path, EngineGlobals& globals);

}  // namespace corvane
