// Inputs that reach beyond themselves or change under a conversion: a
// playlist or a concat list disguised as a video is refused before it opens
// anything it names, a picture named like a pattern is only itself, a bad
// extra sound track is left out with a word while the file converts from its
// good ones, and an input cut short while it is converted fails.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>

#include "engine/input/probe.h"
#include "robust_support.h"

namespace {

using namespace robust;

// The words of text, split at spaces.
std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string word; in >> word;) result.push_back(word);
  return result;
}

// A clip with a stereo AAC track and a mono PCM one (first when bad_first)
// whose channel count is patched to 0: no muxer writes one.
bool make_zero_channel_track(const std::string& path, bool bad_first) {
  const std::string made = path + ".made.mkv";
  const std::string good = bad_first ? "1" : "0";
  const std::string bad = bad_first ? "0" : "1";
  std::vector<std::string> args = words(
      "-nostdin -v error -y -f lavfi -i testsrc=size=320x240:rate=25 -f lavfi -i sine=f=440 -f lavfi -i "
      "sine=f=660 -t 2 -map 0 -map 1 -map 2 -c:v libx264 -preset ultrafast -pix_fmt yuv420p");
  const std::vector<std::string> sound =
      words("-c:a:" + good + " aac -ac:a:" + good + " 2 -c:a:" + bad + " pcm_s16le -ac:a:" + bad + " 1");
  args.insert(args.end(), sound.begin(), sound.end());
  args.push_back(made);
  if (run_program("ffmpeg", args).exit_code != 0) return false;
  std::string bytes = read_bytes(made);
  // Matroska's Channels element: id 0x9F, one byte of size, the count. The
  // stereo track has 2, the mono one 1.
  const size_t at = bytes.find(std::string("\x9f\x81\x01", 3));
  if (at == std::string::npos) return false;
  bytes[at + 2] = '\0';
  return write_bytes(path, bytes);
}

struct NamingCase {
  const char* name;  // the input's name: each passes for a video
  std::string text;  // what it holds
};

// Each names a file it must never open: one only root could read, itself, a
// FIFO nobody writes to.
std::vector<NamingCase> naming_cases(const ScratchFolder& scratch) {
  const std::string hidden = scratch.file("hidden.mkv");
  return {
      {"holiday.mkv", "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\n" + hidden + "\n#EXT-X-ENDLIST\n"},
      {"self.mkv", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nself.mkv\n#EXT-X-STREAM-INF:BANDWIDTH=2\nself.mkv\n"},
      {"fifo.mkv", "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\nstream.ts\n#EXT-X-ENDLIST\n"},
      {"list.mp4", "ffconcat version 1.0\nfile 'hidden.mkv'\n"},
  };
}

TEST(HostileInputs, FilesThatNameOtherFilesAreRefusedAndTheGoodOneBesideThemConverts) {
  av_log_set_level(AV_LOG_QUIET);
  ScratchFolder scratch;
  const std::string hidden = scratch.file("hidden.mkv");
  ASSERT_TRUE(make_clip(hidden, 2, "320x240", 25));
  ::chmod(hidden.c_str(), 0600);
  ASSERT_EQ(::mkfifo(scratch.file("stream.ts").c_str(), 0600), 0);
  const std::vector<NamingCase> cases = naming_cases(scratch);
  std::vector<BatchEntry> entries;
  corvane::JobRecord& job = corvane::job_record();
  {
    Watchdog watchdog(std::chrono::seconds(60));
    for (const NamingCase& c : cases) {
      const std::string input = scratch.file(c.name);
      ASSERT_TRUE(write_bytes(input, c.text));
      watchdog.step(std::string("probe ") + c.name);
      job.probe_path = input;
      const corvane::Refusal refusal = corvane::probe_file(job);
      EXPECT_EQ(refusal.reason, corvane::Reason::Playlist) << c.name;
      EXPECT_EQ(corvane::reason_text(refusal), "it is a playlist, not a video") << c.name;
      entries.push_back({input, scratch.file(std::string("out-") + c.name + ".mp4"), 2});
    }
  }
  entries.push_back({fixture("h264_aac.mp4"), scratch.file("good.mp4"), 2});
  fill_job(entries);
  run_batch();
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(status_of(static_cast<int>(i)), corvane::kFileFailed);
    EXPECT_EQ(job.failure_reasons[i], "cannot open the input: it is a playlist, not a video");
    EXPECT_FALSE(fs::exists(entries[i].output_path));
  }
  EXPECT_EQ(status_of(static_cast<int>(cases.size())), corvane::kFileDone) << job.failure_reasons[cases.size()];
  EXPECT_NEAR(duration_seconds(entries.back().output_path), 2, 0.1);
}

// The command line says it too, and converts nothing of what the list names.
TEST(HostileInputs, TheCommandLineRefusesAPlaylistNamedAsAVideo) {
  ScratchFolder scratch;
  const std::string hidden = scratch.file("hidden.mkv");
  ASSERT_TRUE(make_clip(hidden, 2, "320x240", 25));
  ::chmod(hidden.c_str(), 0600);
  const std::string playlist = scratch.file("holiday.mkv");
  ASSERT_TRUE(write_bytes(playlist, naming_cases(scratch).front().text));
  const ProgramResult result = run_cli({"-o", scratch.path(), playlist});
  EXPECT_NE(result.exit_code, 0);
  EXPECT_NE(result.err.find("holiday.mkv: refused: it is a playlist, not a video"), std::string::npos) << result.err;
  EXPECT_FALSE(fs::exists(scratch.file("holiday.mp4")));
}

// A picture named like a pattern of others is read as itself, not as the
// pictures the pattern names.
TEST(HostileInputs, APictureNamedAsAPatternIsItselfOnly) {
  av_log_set_level(AV_LOG_QUIET);
  ScratchFolder scratch;
  const auto picture = [](const std::string& size, const std::string& path) {
    return run_program("ffmpeg", {"-nostdin", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=" + size, "-frames:v",
                                  "1", "-update", "1", path})
               .exit_code == 0;
  };
  const std::string input = scratch.file("shot%d.tga");
  ASSERT_TRUE(picture("64x48", input));
  ASSERT_TRUE(picture("32x24", scratch.file("shot1.tga")));
  ASSERT_TRUE(picture("32x24", scratch.file("shot2.tga")));
  corvane::JobRecord& job = corvane::job_record();
  job.probe_path = input;
  ASSERT_FALSE(corvane::probe_file(job).refused());
  EXPECT_EQ(job.source_width, 64);
  EXPECT_EQ(job.source_height, 48);
  fill_job({{input, scratch.file("shot.mp4"), 1}});
  run_batch();
  EXPECT_EQ(status_of(0), corvane::kFileDone) << job.failure_reasons[0];
  EXPECT_EQ(video_frame_count(scratch.file("shot.mp4")), 1);
}

// A sound track with no channels: the probe takes the file, the conversion
// keeps the picture and the good sound, and the command line names the track
// it leaves out when it would have taken it (every track, or the main one).
TEST(HostileInputs, AnUndecodableSoundTrackIsLeftOutWithAWord) {
  av_log_set_level(AV_LOG_QUIET);
  ScratchFolder scratch;
  struct Case {
    bool bad_first;
    bool all_tracks;
    std::string note;  // what corvane-cli says of the input; empty: nothing
  };
  const Case cases[] = {
      {false, false, ""},
      {false, true, "sound track 2 (pcm_s16le): cannot be decoded, left out"},
      {true, false, "sound track 1 (pcm_s16le): cannot be decoded, left out"},
      {true, true, "sound track 1 (pcm_s16le): cannot be decoded, left out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bad_first ? "bad first" : "bad second") + (c.all_tracks ? ", all tracks" : ""));
    const std::string input = scratch.file(c.bad_first ? "zero-first.mkv" : "zero-second.mkv");
    if (!fs::exists(input)) {
      ASSERT_TRUE(make_zero_channel_track(input, c.bad_first));
    }
    corvane::JobRecord& job = corvane::job_record();
    job.probe_path = input;
    EXPECT_FALSE(corvane::probe_file(job).refused());
    EXPECT_EQ(job.audio_channels, 2);

    const std::string output = scratch.file("out.mp4");
    fs::remove(output);
    std::vector<std::string> args = {"--to", output, input};
    if (c.all_tracks) args.insert(args.begin(), "--all-tracks");
    const ProgramResult result = run_cli(args);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    const std::string said = c.note.empty() ? "cannot be decoded" : c.note;
    EXPECT_EQ(result.err.find(said) != std::string::npos, !c.note.empty()) << result.err;
    EXPECT_EQ(streams_of_type(output, "video").size(), 1u);
    const std::vector<StreamFields> sound = streams_of_type(output, "audio");
    ASSERT_EQ(sound.size(), 1u);
    EXPECT_EQ(sound[0].at("channels"), "2");
    EXPECT_NEAR(duration_seconds(output), 2, 0.1);
  }
}

// Cut to a third of its size once its conversion has begun: the entry fails
// and leaves no output, instead of ending done with the first part.
TEST(HostileInputs, AnInputCutShortDuringItsConversionFails) {
  av_log_set_level(AV_LOG_QUIET);
  ASSERT_FALSE(long_clip().empty());
  ScratchFolder scratch;
  // Matroska: its reader takes a cut end for the end of the file.
  const std::string input = scratch.file("shrinking.mkv");
  ASSERT_EQ(run_program("ffmpeg", {"-nostdin", "-v", "error", "-i", long_clip(), "-c", "copy", input}).exit_code, 0);
  const auto size = static_cast<off_t>(fs::file_size(input));
  fill_job({{input, scratch.file("shrinking-out.mp4"), 30}});
  bool cut = false;
  run_batch([&](int) {
    if (!cut && first_file_at(1)) cut = ::truncate(input.c_str(), size / 3) == 0;
  });
  ASSERT_TRUE(cut);
  EXPECT_EQ(status_of(0), corvane::kFileFailed);
  EXPECT_EQ(corvane::job_record().failure_reasons[0], "the input was cut short while it was converted");
  EXPECT_FALSE(fs::exists(scratch.file("shrinking-out.mp4")));
}

}  // namespace
