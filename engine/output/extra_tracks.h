#pragma once
// All tracks: besides the picture and the main sound, every other sound
// track (each AAC at the job's settings) and the text subtitles (as
// mov_text). Picture subtitles are left out.
#include "engine/run/engine_globals.h"
#include "engine/run/job_record.h"

namespace corvane {

// With job.all_tracks, after the main streams are chosen: opens the
// decoders of the other sound tracks (best first, as the main one is chosen)
// and of the text subtitles. A track that cannot be decoded is left out.
int open_extra_decoders(const JobRecord& job, EngineGlobals& globals);

// Their output streams, after the main ones: the sound tracks, then the
// subtitles, each with its language, title and marks. No extra sound track
// is the default; a subtitle keeps its own default mark.
int create_extra_streams(JobRecord& job, EngineGlobals& globals);

}  // namespace corvane
