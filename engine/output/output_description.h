#pragma once
// What the output says about itself besides its tracks: the content tags of
// its input, the picture's timecode and this program as its maker. (Its chapters follow once the
// picture and sound are written, up to their end: output/chapters.h.)
#include <string>
#include <vector>

#include "engine/run/engine_globals.h"

namespace corvane {

// Copies the input's content tags into the output and names this program as
// its maker; what it could not keep goes into `notes`, a line each. Call
// once the streams are chosen, before the header.
int describe_output(EngineGlobals& globals, std::vector<std::string>& notes);

}  // namespace corvane
