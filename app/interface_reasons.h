#pragma once
// Why something failed, in the interface language: a file the list refused, a
// conversion that failed, a folder or file the desktop could not open.
#include <string>

#include "app/start_command.h"
#include "engine/run/failure_text.h"
#include "engine/run/reason.h"

namespace corvane {

// Why the probe refused a file (what probe_file said of it); empty for none.
std::string refusal_text(const Refusal& refusal);

// "cannot open the input: no such file or folder"; the cause alone for a
// failure during the conversion itself.
std::string entry_failure_text(const EntryFailure& failure);

// The cause of an error code of the engine, FFmpeg or the system.
std::string error_text(int error);

// What is wrong with the output folder; empty for none.
std::string folder_fault_text(FolderFault fault);

// Why the desktop could not open something (its result, 32 or below).
std::string open_failure_text(int result);

}  // namespace corvane
