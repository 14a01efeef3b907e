#pragma once
// A batch's inputs probed several at once: probed one after the other, a long
// list of short files keeps every processor but one idle for a good part of
// the batch's time before the first conversion begins.
#include <string>
#include <vector>

#include "engine/run/engine_globals.h"
#include "engine/run/job_record.h"
#include "engine/run/memory_estimate.h"

namespace corvane::cli {

// What a batch needs of an input's probe.
struct ProbedInput {
  std::string reason;  // why the file list would refuse it; empty: accepted
  double duration_seconds = 0;
  int picture_subtitles = 0;
  std::string picture_subtitle_codecs;
  // Tracks that cannot be decoded, as TrackList::undecodable_tracks names them:
  // those ranked before the main sound, and all of them.
  std::string undecodable_main;
  std::string undecodable_all;
  PictureSize picture;
};

// Probes path on job and globals.
ProbedInput probe_for_batch(const std::string& path, JobRecord& job, EngineGlobals& globals);

// Every path probed, up to threads at once, in a process of its own so that
// this one stays single-threaded for the children it forks; the results in
// the paths' order. Refusals are probed again here, alone. After a stop
// signal no further probe begins (those inputs' results stay empty). A path
// marked in found (a file found in a folder, most of which may be no video)
// is probed again only when memory ran short.
std::vector<ProbedInput> probe_inputs(const std::vector<std::string>& paths, int threads,
                                      const std::vector<char>& found = {});

}  // namespace corvane::cli
