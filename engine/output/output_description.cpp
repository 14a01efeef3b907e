/*
 * Gives the output its descriptive metadata from the opened input: file tags, timecode, then the
 * maker mark. Both contexts must exist, and the output's streams must already be made.
 */
#include "engine/output/output_description.h"

#include "engine/output/metadata_copy.h"

namespace corvane {

int describe_output(EngineGlobals& globals, std::vector<std::string>& notes) {
  const AVFormatContext* input = globals.input_context.get();
  AVFormatContext* output = globals.output_context.get();
  copy_file_tags(input, output, notes);
  const AVCodecContext* picture =
      globals.video_stream_index >= 0 ? globals.stream_slots[globals.video_stream_index].encoder.get() : nullptr;
  // Without an encoder for the picture there is no frame rate to count by, and the timecode is
  // left out.
  if (picture && globals.video_out_index >= 0) {
    copy_timecode(input, globals.video_stream_index, output->streams[globals.video_out_index], picture->framerate);
  }
  mark_output_maker(output);
  return 0;
}

}  // namespace corvane
