// Sound whose channel count changes mid-stream (stereo, then mono, as when a
// broadcast switches programmes): the worker follows the change and keeps
// all of it, at a target rate that needs resampling and at one that does not.
#include <gtest/gtest.h>

#include "robust_support.h"

namespace {

using namespace robust;

// Two transport streams joined end to end: 1 s of stereo MP2, 1 s of mono.
std::string make_channel_change(const ScratchFolder& folder) {
  const std::string parts[] = {folder.file("stereo.ts"), folder.file("mono.ts")};
  const char* channels[] = {"2", "1"};
  std::string joined;
  for (int i = 0; i < 2; ++i) {
    run_program("ffmpeg", {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                           "testsrc=size=160x120:rate=25:duration=1", "-f", "lavfi", "-i",
                           "sine=frequency=440:sample_rate=48000:duration=1", "-ac", channels[i], "-c:v",
                           "mpeg2video", "-c:a", "mp2", parts[i]});
    joined += read_bytes(parts[i]);
  }
  const std::string path = folder.file("channel_change.ts");
  write_bytes(path, joined);
  return path;
}

TEST(SoundChange, ChannelCountChangeMidStreamKeepsAllTheSound) {
  av_log_set_level(AV_LOG_QUIET);
  ScratchFolder folder;
  const std::string input = make_channel_change(folder);
  ASSERT_GT(read_bytes(input).size(), 0u);
  for (const int rate : {44100, 48000}) {
    SCOPED_TRACE(rate);
    const std::string output = folder.file("out" + std::to_string(rate) + ".mp4");
    fill_job({{input, output, 2}});
    corvane::job_record().audio_sample_rate = rate;
    run_batch();
    EXPECT_EQ(status_of(0), corvane::kFileDone);
    EXPECT_EQ(decode_errors(output), "");
    const std::string audio =
        probe_value({"-select_streams", "a", "-show_entries", "stream=channels,sample_rate,duration"}, output);
    EXPECT_EQ(audio.substr(0, audio.rfind(',')), std::to_string(rate) + ",2");
    EXPECT_GT(std::atof(audio.substr(audio.rfind(',') + 1).c_str()), 1.95) << audio;
  }
}

}  // namespace
