// libFuzzer target: each input is written to a scratch file and probed.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/input/probe.h"
#include "engine/run/job_record.h"

namespace {

// Initialisation picks one file path per process, with the process id in it so that parallel
// fuzzing processes do not overwrite each other's input. Each run rewrites that file and probes it
// through the shared job record, ignoring the probe's result.
std::string scratch_path;

void remove_scratch() { std::remove(scratch_path.c_str()); }

bool write_scratch(const uint8_t* data, size_t size) {
  FILE* file = std::fopen(scratch_path.c_str(), "wb");
  if (!file) return false;
  const bool whole = size == 0 || std::fwrite(data, 1, size, file) == size;
  // fclose comes first so that the file is closed even after a short write.
  return std::fclose(file) == 0 && whole;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  av_log_set_level(AV_LOG_QUIET);
  const char* folder = std::getenv("TMPDIR");
  scratch_path = std::string(folder && *folder ? folder : "/tmp") + "/corvane-fuzz-" + std::to_string(::getpid());
  std::atexit(remove_scratch);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!write_scratch(data, size)) return 0;
  corvane::JobRecord& job = corvane::job_record();
  job.probe_path = scratch_path;
  corvane::probe_media(job);
  return 0;
}
