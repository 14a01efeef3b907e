#pragma once
// What an output was made from, kept in its own metadata: its source as it
// was (size, modification time, a hash of its first and last MiB) and the
// targets that shape the file. A later run compares it with what it would
// write to tell a file already converted.
#include <optional>
#include <string>

#include "engine/av_ptr.h"
#include "engine/run/batch.h"
#include "engine/run/job_record.h"

namespace corvane {

// The output's tag that holds the record (an MP4 freeform tag, read back by
// FFmpeg under this name).
inline constexpr const char* kSourceRecordTag = "corvane.source";

// The record for input_path converted to targets; nothing when the input
// cannot be read.
std::optional<std::string> source_record(const std::string& input_path, const BatchTargets& targets);

// The targets the job converts its entries to, as the batch gave them.
BatchTargets job_targets(const JobRecord& job);

// Puts the record of the job's entry into the output's metadata, for
// add_source_record once the file is written. An unreadable input gets none.
void note_source_record(const JobRecord& job, int entry, AVFormatContext* output);

// Writes the noted record into the finished MP4 at path, as an iTunes freeform
// tag; none for another container or a stopped conversion (its output does not
// hold the whole source). 0, or a negative error.
int add_source_record(const std::string& path, const AVFormatContext* output, bool stopped);

}  // namespace corvane
