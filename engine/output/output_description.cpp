#include "engine/output/output_description.h"

#include "engine/output/chapters.h"
#include "engine/output/metadata_copy.h"
#include "engine/timing/timeline.h"

namespace corvane {

int describe_output(EngineGlobals& globals) {
  const AVFormatContext* input = globals.input_context.get();
  AVFormatContext* output = globals.output_context.get();
  copy_file_tags(input, output);
  mark_output_maker(output);
  const Timeline timeline = entry_timeline(input, globals.video_stream_index, globals.audio_stream_index);
  return copy_chapters(input, output, timeline);
}

}  // namespace corvane
