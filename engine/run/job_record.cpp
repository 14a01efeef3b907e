#include "engine/run/job_record.h"

#include <utility>

namespace corvane {
namespace {

struct Records {
  JobRecord* current;
  JobRecord* before;  // the first one renew_job_record() replaced, left as it is
  bool renewed;       // current was made by renew_job_record()
};

Records& records() {
  // Built on the first call, before any worker exists.
  static Records records{new JobRecord(), nullptr, false};
  return records;
}

}  // namespace

JobRecord& job_record() { return *records().current; }

void renew_job_record() {
  Records& r = records();
  JobRecord* replaced = std::exchange(r.current, new JobRecord());
  // One this process made for a file it has finished goes; the one it was
  // forked with may be in any state and is never touched.
  if (r.renewed)
    delete replaced;
  else
    r.before = replaced;
  r.renewed = true;
}

}  // namespace corvane
