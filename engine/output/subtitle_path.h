#pragma once
// Text subtitles into the output's mov_text tracks, on the output's timeline.
#include "engine/run/engine_globals.h"

namespace corvane {

// Decodes one packet of the text subtitle stream `index` and writes its cue
// to the stream's output track. A cue that cannot be read, or that ends
// before time 0, is left out. 0, or a failure to write.
int convert_subtitle(EngineGlobals& globals, int index, AVPacket* packet, AVPacket* out_packet);

}  // namespace corvane
