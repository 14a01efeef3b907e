#include "engine/run/job_record.h"

#include <utility>

namespace corvane {
namespace {

struct Records {
  JobRecord* current;
  JobRecord* before;  // the one renew_job_record() replaced, left as it is
};

Records& records() {
  // Built on the first call, before any worker exists.
  static Records records{new JobRecord(), nullptr};
  return records;
}

}  // namespace

JobRecord& job_record() { return *records().current; }

void renew_job_record() {
  Records& r = records();
  r.before = std::exchange(r.current, new JobRecord());
}

}  // namespace corvane
