#pragma once
// What the output says about itself besides its tracks: the content tags and
// chapters of its input, and this program as its maker.
#include "engine/run/engine_globals.h"

namespace corvane {

// Copies the input's content tags and its chapters (on the output's
// timeline) into the output and names this program as its maker. Call once
// the streams are chosen, before the header.
int describe_output(EngineGlobals& globals);

}  // namespace corvane
