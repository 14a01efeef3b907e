#include "engine/worker.h"

namespace corvane {

bool start_worker(JobRecord&) { return false; }  // placeholder
bool worker_running() { return false; }
void wait_worker() {}
int convert_worker(JobRecord&) { return -1; }

}  // namespace corvane
