#include "engine/run/engine_globals.h"

#include "engine/output/output_claim.h"
#include "engine/output/part_output.h"

namespace corvane {

EngineGlobals& engine_globals() {
  // Never destroyed: a worker may still be finishing while statics go away.
  static EngineGlobals* globals = new EngineGlobals();
  return *globals;
}

void allocate_stream_slots(EngineGlobals& globals) {
  globals.stream_slots.clear();
  globals.stream_slots.resize(globals.input_context ? globals.input_context->nb_streams : 0);
}

void release_entry(JobRecord& job, EngineGlobals& globals) {
  job.scaler.reset();
  job.decoded_frame.reset();
  for (StreamSlot& slot : globals.stream_slots) {
    slot.decoder.reset();
    slot.fifo.reset();
    slot.encoder.reset();
  }
  globals.stream_slots.clear();
  globals.extra_sound_indexes.clear();
  globals.subtitle_indexes.clear();
  globals.input_context.reset();
  close_part_output(globals.output_context.get());  // its file is the part's own
  globals.output_context.reset();
  remove_temp_output(globals.output_temp_path);
  globals.output_temp_path.clear();
}

}  // namespace corvane
