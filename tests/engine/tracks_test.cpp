// What a converted file keeps besides its picture and main sound: the
// content tags, the chapters, the file's date and, on request, every sound
// track and the text subtitles. Checked with ffprobe against the source.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>

#include "engine/run/job_record.h"
#include "engine/run/worker.h"
#include "support/clips.h"
#include "support/media_probe.h"
#include "support/run_program.h"
#include "support/scratch_folder.h"
#include "worker_job.h"

namespace {

using namespace corvane::test;

// The fixture's file date, 2021-06-01 12:00:00 UTC.
constexpr std::time_t kSourceDate = 1622548800;
// A sound track may start or end a frame of samples away from the source's.
constexpr double kTrackSlack = 0.05;

struct Case {
  const char* name;
  bool all_tracks;
  bool keep_date;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string tag(const std::string& path, const std::string& key) {
  return probe_value({"-show_entries", "format_tags=" + key}, path);
}

// Per sound track: its language, its default and commentary marks.
std::string sound_tracks(const std::string& path) {
  return probe_value({"-select_streams", "a", "-show_entries",
                      "stream=codec_name:stream_disposition=default,comment:stream_tags=language"},
                     path);
}

double stream_seconds(const std::string& path, const std::string& stream, const std::string& field) {
  const std::string text = probe_value({"-select_streams", stream, "-show_entries", "stream=" + field}, path);
  return text.empty() || text == "N/A" ? -1 : std::stod(text);
}

// The text subtitle's cues as the ffmpeg program writes them out as SubRip.
std::string cues(const std::string& path) {
  return run_program("ffmpeg", {"-v", "error", "-i", path, "-map", "0:s:0", "-f", "srt", "-"}).out;
}

std::time_t modified(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_mtime : 0;
}

class TracksTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override { av_log_set_level(AV_LOG_ERROR); }
  void TearDown() override { corvane::wait_worker(); }
  ScratchFolder scratch_;
  const std::string source_ = fixture("tracks.mkv");
};

TEST_P(TracksTest, KeepsTagsChaptersDateAndTheChosenTracksInTime) {
  const Case c = GetParam();
  corvane::BatchTargets targets = test_targets();
  targets.keep_source_size = true;
  targets.all_tracks = c.all_tracks;
  targets.keep_file_date = c.keep_date;
  const std::time_t before = std::time(nullptr);
  const std::string out = fill_job({source_}, scratch_.path(), targets).front();
  ASSERT_EQ(corvane::convert_worker(corvane::job_record()), 0);
  ASSERT_EQ(status_of(0), corvane::kFileDone) << corvane::job_record().failure_reasons[0];

  // Content tags, under the MP4's names; the maker is this program.
  const std::pair<const char*, const char*> tags[] = {
      {"title", "Beach day"}, {"artist", "Ann Example"}, {"album", "Summer"},  {"comment", "Shot on the pier"},
      {"date", "2021"},       {"genre", "Holiday"},      {"location", "+50.8278-000.1413/"},
      {"make", "Acme"},       {"model", "Cam 3"}};
  for (const auto& [key, value] : tags) EXPECT_EQ(tag(out, key), value) << key;
  EXPECT_EQ(tag(out, "creation_time").rfind("2021-06-01T10:00:00", 0), 0u) << tag(out, "creation_time");
  EXPECT_EQ(tag(out, "encoder").rfind("Corvane ", 0), 0u) << tag(out, "encoder");

  // The chapters with their titles and times.
  const std::vector<std::string> chapters = {"-show_entries", "chapter=start_time,end_time:chapter_tags=title"};
  EXPECT_EQ(probe_value(chapters, out), probe_value(chapters, source_));
  EXPECT_EQ(probe_value(chapters, out),
            "0.000000,1.000000,Opening\n1.000000,2.000000,Middle\n2.000000,3.000000,Ending");

  // The main sound (English, marked default in the source though second) first.
  EXPECT_EQ(sound_tracks(out), c.all_tracks ? "aac,1,0,eng\naac,0,1,fre" : "aac,1,0,eng");
  const int tracks = c.all_tracks ? 2 : 1;
  const double picture_start = stream_seconds(out, "v:0", "start_time");
  const double picture_length = stream_seconds(out, "v:0", "duration");
  for (int i = 0; i < tracks; ++i) {
    SCOPED_TRACE(i);
    const std::string track = "a:" + std::to_string(i);
    const std::string source_track = "a:" + std::to_string(1 - i);  // the source has the main track second
    EXPECT_NEAR(stream_seconds(out, track, "start_time"), stream_seconds(source_, source_track, "start_time"),
                kTrackSlack);
    EXPECT_NEAR(stream_seconds(out, track, "duration"), picture_length + picture_start, kTrackSlack);
  }

  // Text subtitles as mov_text with their language, mark, texts and times;
  // the picture subtitles are left out.
  const std::string subtitles =
      probe_value({"-select_streams", "s", "-show_entries",
                   "stream=codec_name:stream_disposition=hearing_impaired:stream_tags=language"},
                  out);
  if (c.all_tracks) {
    EXPECT_EQ(subtitles, "mov_text,1,spa");
    EXPECT_EQ(cues(out), cues(source_));
    EXPECT_NE(cues(out).find("00:00:02,023 --> 00:00:02,823\nGood bye"), std::string::npos) << cues(out);
  } else {
    EXPECT_EQ(subtitles, "");
  }

  // Dated like the source, or now.
  if (c.keep_date) {
    EXPECT_EQ(modified(out), kSourceDate);
  } else {
    EXPECT_GE(modified(out), before);
  }
}

INSTANTIATE_TEST_SUITE_P(Outputs, TracksTest,
                         ::testing::Values(Case{"Default", false, true}, Case{"AllTracks", true, true},
                                           Case{"AllTracksDatedNow", true, false}),
                         [](const ::testing::TestParamInfo<Case>& param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
