#pragma once
// The input room: opening a source as a local file only, probing it, the
// rules that choose its picture and main sound, its durations and real bit
// rate, what else it holds, and decoding its packets. It may call the run
// room's record and globals, nothing of the other rooms.
#include "engine/run/engine_globals.h"
#include "engine/run/job_record.h"

namespace corvane {

// Probe results beyond FFmpeg's own error codes.
inline constexpr int kProbeNoVideo = -1;       // not opened, or no video stream
inline constexpr int kProbeNoStreamInfo = -2;  // stream information failed
inline constexpr int kProbeNoMemory = -12;     // AVERROR(ENOMEM)

// Opens job.probe_path and writes the probe fields of the record.
// 0 when the file opened and has a video stream. Must not run while a worker
// runs on the same globals; probes on globals and records of their own may run
// side by side.
int probe_media(JobRecord& job, EngineGlobals& globals = engine_globals());

}  // namespace corvane
