#include "engine/output/output_description.h"

#include "engine/output/metadata_copy.h"

namespace corvane {

int describe_output(EngineGlobals& globals, std::vector<std::string>& notes) {
  const AVFormatContext* input = globals.input_context.get();
  AVFormatContext* output = globals.output_context.get();
  copy_file_tags(input, output, notes);
  mark_output_maker(output);
  return 0;
}

}  // namespace corvane
