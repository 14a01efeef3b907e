#include "engine/probe.h"

namespace corvane {

int probe_media(JobRecord&) { return kProbeNoVideo; }  // placeholder

}  // namespace corvane
