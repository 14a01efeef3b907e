// Inputs and output folders whose names hold spaces, quotes, a leading dash,
// Chinese characters and emoji are probed and converted like any other.
#include <gtest/gtest.h>

#include <set>

#include "engine/input/probe.h"
#include "engine/output/output_names.h"
#include "robust_support.h"

namespace {

using namespace robust;

// Each name serves as an input folder, as the file's stem and as an output folder, so a path meets
// the same awkward string in several places. The loop copies one good clip under each name, probes
// it and settles its output path; a single batch then converts all the entries, and the results
// are checked by entry index.
const char* const kNames[] = {
    "two  spaces here ",
    "it's \"quoted\"",
    "-starts with a dash",
    "中文视频 文件",
    "emoji 🎬📼",
    "--mixed '中文' \"🎬\" -x",
};

TEST(Paths, AwkwardNamesConvert) {
  av_log_set_level(AV_LOG_QUIET);
  ScratchFolder scratch;
  std::vector<BatchEntry> entries;
  std::set<std::string> taken;
  corvane::JobRecord& job = corvane::job_record();
  for (const char* name : kNames) {
    const std::string input = scratch.folder(std::string("in/") + name) + "/" + name + ".mp4";
    fs::copy_file(fixture("h264_aac.mp4"), fs::u8path(input));
    job.probe_path = input;
    EXPECT_EQ(corvane::probe_media(job), 0) << input;

    const std::string output_folder = scratch.folder(std::string("out/") + name);
    // The test records each result in the set itself. As every entry has its own folder, the name
    // must come back unchanged.
    const std::string output = corvane::unique_output_path(*corvane::plain_output_path(output_folder, input), taken);
    taken.insert(output);
    EXPECT_EQ(output, output_folder + "/" + name + ".mp4");
    entries.push_back({input, output, 2});
  }
  fill_job(entries);
  run_batch();
  for (size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(entries[i].output_path);
    EXPECT_EQ(status_of(static_cast<int>(i)), corvane::kFileDone);
    EXPECT_EQ(stream_codecs(entries[i].output_path, "video"), std::vector<std::string>{"h264"});
    EXPECT_EQ(decode_errors(entries[i].output_path), "");
  }
}

}  // namespace
