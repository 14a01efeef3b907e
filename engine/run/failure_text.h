#pragma once
// Why an entry failed, as a short text for the person who asked for it.
#include <cstdint>
#include <string>

#include "engine/run/reason.h"

namespace corvane {

// The step of a conversion that failed; its error code tells why.
enum class FailureStep : int8_t {
  None,
  OpenInput,
  OpenDecoders,
  MakeOutput,
  SetUpEncoders,
  WriteOutput,
  PrepareConversion,
  Convert,
};

// How an entry failed, for texts in any language.
struct EntryFailure {
  FailureStep step = FailureStep::None;
  int error = 0;
};

// "No space left on device", "no decodable picture", "out of memory", ...
std::string failure_text(int error);

// Why a file is refused or failed, as corvane-cli says it: "Is a directory",
// "it is a FIFO, not a regular file", "has sound but no video", "cannot be
// opened as a media file (Invalid data found when processing input)", ...
std::string reason_text(const Refusal& refusal);

// AVERROR(ENOMEM) for an error that a library or a thread start gives in
// vaguer words (AVERROR_EXTERNAL, EAGAIN) when memory has in fact run out
// (an address-space limit reached); else error itself.
int memory_cause(int error);

// "what: error text"
std::string failure_text(const std::string& what, int error);

// "cannot open the input: No such file or directory"; the error text alone
// for a step that names nothing (Convert).
std::string failure_text(const EntryFailure& failure);

}  // namespace corvane
