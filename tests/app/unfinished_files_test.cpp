#include "app/unfinished_files.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/scratch_folder.h"

namespace corvane {
namespace {

// The lines a stop signal leaves name their files as corvane-cli does: a
// name holding a newline is quoted, so each file stays on its own line.
TEST(UnfinishedFiles, NamesAreQuotedAsTheCommandLineProgramQuotesThem) {
  test::ScratchFolder scratch;
  const std::string cut = scratch.write("cut\nshort.mp4", "x");
  auto job = std::make_unique<JobRecord>();
  job->file_count = 3;
  job->input_paths = {"/v/done.avi", "/v/a\nb.avi", "/v/plain.avi"};
  job->output_paths = {scratch.file("done.mp4"), cut, scratch.file("plain.mp4")};
  job->file_status[0] = kFileDone;
  job->file_status[1] = kFilePending;
  job->file_status[2] = kFileUntouched;
  job->current_file = 2;  // moved past the second when it stopped
  const std::string folder = scratch.path();
  EXPECT_EQ(unfinished_file_lines(*job),
            (std::vector<std::string>{
                "'/v/a'$'\\n''b.avi': stopped, the output is cut short: '" + folder + "/cut'$'\\n''short.mp4'",
                "/v/plain.avi: not converted"}));
}

}  // namespace
}  // namespace corvane
