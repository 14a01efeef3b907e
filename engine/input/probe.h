#pragma once
// The input room: opening a source as a local file only, probing it, the
// rules that choose its picture and main sound, its durations and real bit
// rate, what else it holds, and decoding its packets. It may call the run
// room's record and globals, nothing of the other rooms.
#include "engine/run/engine_globals.h"
#include "engine/run/job_record.h"
#include "engine/run/reason.h"

namespace corvane {

// Opens job.probe_path and writes the probe fields of the record. Nothing
// when the file can be converted, else why not: what is at the path, or what
// the probe found, with the FFmpeg or system error behind it. Must not run
// while a worker runs on the same globals; probes on globals and records of
// their own may run side by side.
Refusal probe_file(JobRecord& job, EngineGlobals& globals = engine_globals());

// probe_media's results beyond FFmpeg's own error codes. They are also
// AVERROR(EPERM), AVERROR(ENOENT) and AVERROR(ENOMEM): read why a file is
// refused from probe_file.
inline constexpr int kProbeNoVideo = -1;       // not opened, or no video stream
inline constexpr int kProbeNoStreamInfo = -2;  // stream information failed
inline constexpr int kProbeNoMemory = -12;     // out of memory

// probe_file as one int: 0 when the file opened and has a video stream,
// kProbeNoVideo, kProbeNoStreamInfo, kProbeNoMemory, or the error of the
// picture's decoder.
int probe_media(JobRecord& job, EngineGlobals& globals = engine_globals());

// The int probe_media gives for a refusal.
int probe_result(const Refusal& refusal);

}  // namespace corvane
