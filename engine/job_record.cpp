#include "engine/job_record.h"

namespace corvane {

JobRecord& job_record() {
  // Built on the first call, before any worker exists.
  static JobRecord* record = new JobRecord();
  return *record;
}

}  // namespace corvane
