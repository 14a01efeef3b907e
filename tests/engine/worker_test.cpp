// Batches converted by the worker, checked with ffprobe and ffmpeg.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <thread>

#include "engine/run/job_record.h"
#include "engine/run/worker.h"
#include "support/clips.h"
#include "support/media_expect.h"
#include "support/media_probe.h"
#include "support/run_program.h"
#include "support/scratch_folder.h"
#include "undecodable_picture.h"
#include "worker_job.h"

namespace {

using corvane::JobRecord;
using namespace corvane::test;

// Encoder and resampler edges move a few samples; a lost frame is 1024.
constexpr double kSampleSlack = 32;

// The samples the sound track holds as its container declares its length:
// the padding its last, short packet decodes to is none of them.
double declared_samples(const std::string& path) {
  const auto field = [&](const std::string& name) {
    // std::atof turns a missing or "N/A" field into 0, so a file without a sound track counts as 0
    // samples instead of stopping the test.
    return std::atof(probe_value({"-select_streams", "a:0", "-show_entries", "stream=" + name}, path).c_str());
  };
  // Seconds times samples per second: a track declared as 2 s at 44100 Hz holds 88200 samples.
  return field("duration") * field("sample_rate");
}

class WorkerTest : public ::testing::Test {
 protected:
  void SetUp() override { av_log_set_level(AV_LOG_ERROR); }
  // Joins a worker that a failed assertion may have left running. TearDown comes before the
  // members are destroyed, so the worker has ended by the time scratch_ goes away.
  void TearDown() override { corvane::wait_worker(); }
  ScratchFolder scratch_;
  // Has to stay declared after scratch_: members are initialised in the order of declaration, and
  // this one reads the other's path.
  const std::filesystem::path folder_{scratch_.path()};
};

TEST_F(WorkerTest, ConvertsEverySourceKindKeepingEveryFrame) {
  struct Source {
    const char* name;
    int width;
    int height;
  };
  // The order of this table is the order of the batch, so one index i serves sources, inputs,
  // outputs and the record's file_status.
  const Source sources[] = {{"h264_aac.mp4", 320, 240}, {"mpeg2.ts", 176, 144}, {"mpeg4.avi", 176, 144},
                            {"vp9.webm", 160, 120},     {"hevc.mkv", 160, 120}, {"theora.ogg", 160, 120}};
  std::vector<std::string> inputs;
  for (const Source& s : sources) inputs.push_back(fixture(s.name));
  corvane::BatchTargets targets = test_targets();
  // The sizes expected below are the sources' own, which holds only if no target size is applied.
  targets.keep_source_size = true;
  const auto outputs = fill_job(inputs, folder_, targets);
  EXPECT_EQ(corvane::convert_worker(corvane::job_record()), 0);
  // After a full run current_file stands one past the last index: 6 for these six files.
  EXPECT_EQ(corvane::job_record().current_file.load(), static_cast<int>(inputs.size()));
  for (size_t i = 0; i < inputs.size(); ++i) {
    SCOPED_TRACE(sources[i].name);
    EXPECT_EQ(status_of(static_cast<int>(i)), corvane::kFileDone);
    expect_h264_aac(outputs[i], sources[i].width, sources[i].height, 44100);
    EXPECT_EQ(video_frame_count(outputs[i]), video_frame_count(inputs[i]));
  }
}

// A target size the picture is fitted into: letterboxed with black bars, or
// rounded up to even. Rows and columns listed are checked for bars.
struct TargetSize {
  const char* name;
  int width, height;
  int out_width, out_height;
  std::vector<int> black_rows;
  std::vector<int> picture_rows;
  std::vector<int> picture_columns;  // no bars at the sides: the picture keeps its width
};

class WorkerTargetSize : public WorkerTest, public ::testing::WithParamInterface<TargetSize> {};

TEST_P(WorkerTargetSize, PictureFitsTheTarget) {
  const TargetSize& c = GetParam();
  corvane::BatchTargets targets = test_targets();
  targets.video_width = c.width;
  targets.video_height = c.height;
  const auto outputs = fill_job({fixture("h264_aac.mp4")}, folder_, targets);
  corvane::convert_worker(corvane::job_record());
  ASSERT_EQ(status_of(0), corvane::kFileDone);
  expect_h264_aac(outputs[0], c.out_width, c.out_height, 44100);
  // A case that lists no rows or columns, such as the odd size, ends here. A case that lists
  // picture_columns must list picture_rows too, as the column check takes its range from them.
  if (c.black_rows.empty() && c.picture_rows.empty() && c.picture_columns.empty()) return;
  const auto luma = first_picture_luma(outputs[0]);
  // The checks below index luma as y * out_width + x, one byte a pixel with no padding between
  // rows. A picture of another size would send them to wrong pixels or past the end, so the test
  // stops here.
  ASSERT_EQ(luma.size(), static_cast<size_t>(c.out_width) * static_cast<size_t>(c.out_height));
  auto row_is_black = [&](int y) {
    for (int x = 0; x < c.out_width; ++x) {
      // One pixel above 20 is enough to make the row count as picture. A bar must therefore be
      // dark over its whole width, while a picture row needs just one brighter spot.
      if (luma[y * c.out_width + x] > 20) return false;
    }
    return true;
  };
  for (int y : c.black_rows) EXPECT_TRUE(row_is_black(y)) << "row " << y;
  for (int y : c.picture_rows) EXPECT_FALSE(row_is_black(y)) << "row " << y;
  auto column_is_black = [&](int x) {
    // Looks only between the first and last listed picture rows, 44 to 276 in the letterboxed
    // case, so the result rests on the picture and not on the bars above and below it.
    for (int y = c.picture_rows.front(); y <= c.picture_rows.back(); ++y) {
      if (luma[y * c.out_width + x] > 20) return false;
    }
    return true;
  };
  for (int x : c.picture_columns) EXPECT_FALSE(column_is_black(x)) << "column " << x;
}

// The 320x240 source in a 320x320 target leaves 80 rows, 40 above and 40 below, so the picture
// covers rows 40 to 279. Rows 36 and 284 lie in the bars and 44 and 276 in the picture, each about
// four rows from the edge, where scaling and coding may blur the border. In the second case
// 321x241 rounds up to 322x242.
INSTANTIATE_TEST_SUITE_P(Sizes, WorkerTargetSize,
                         ::testing::Values(TargetSize{"LetterboxedIntoATallerTargetWithBarsTopAndBottom",
                                                      320,
                                                      320,
                                                      320,
                                                      320,
                                                      {0, 20, 36, 284, 300, 319},
                                                      {44, 160, 276},
                                                      {0, 319}},
                                           TargetSize{"OddSizeBecomesEven", 321, 241, 322, 242, {}, {}, {}}),
                         [](const ::testing::TestParamInfo<TargetSize>& param_info) {
                           // GoogleTest takes only letters, digits and underscores in these names,
                           // and they must differ within the suite.
                           return std::string(param_info.param.name);
                         });

TEST_F(WorkerTest, PictureSizeChangeMidStreamKeepsEveryFrame) {
  const auto outputs = fill_job({fixture("size_change.ts")}, folder_);
  corvane::convert_worker(corvane::job_record());
  EXPECT_EQ(status_of(0), corvane::kFileDone);
  EXPECT_EQ(video_frame_count(outputs[0]), video_frame_count(fixture("size_change.ts")));
  EXPECT_EQ(decode_errors(outputs[0]), "");
  // The second part's time stamps start again: it still plays after the first.
  EXPECT_NEAR(duration_seconds(outputs[0]), 2.0, 0.05);
}

// Every sample of the source is kept, at its own rate or resampled.
class WorkerSampleRate : public WorkerTest, public ::testing::WithParamInterface<int> {};

TEST_P(WorkerSampleRate, KeepsEverySample) {
  const int rate = GetParam();
  corvane::BatchTargets targets = test_targets();
  targets.audio_sample_rate = rate;
  const auto outputs = fill_job({fixture("h264_aac.mp4")}, folder_, targets);
  corvane::convert_worker(corvane::job_record());
  EXPECT_EQ(status_of(0), corvane::kFileDone);
  expect_h264_aac(outputs[0], 320, 240, rate);
  // The source is at 44100 Hz, so its count grows with the output rate: 88200 samples would become
  // 96000 at 48000 Hz and stay 88200 at 44100 Hz.
  const double expected = declared_samples(fixture("h264_aac.mp4")) * rate / 44100.0;
  EXPECT_NEAR(static_cast<double>(audio_encoded_samples(outputs[0])), expected, kSampleSlack);
}

INSTANTIATE_TEST_SUITE_P(Rates, WorkerSampleRate, ::testing::Values(44100, 48000),
                         [](const ::testing::TestParamInfo<int>& param_info) {
                           return param_info.param == 44100 ? std::string("AtTheSourceRate") : "ResampledTo48k";
                         });

TEST_F(WorkerTest, SubtitleDataAndCoverStreamsAreLeftOut) {
  const auto outputs = fill_job({fixture("extras.mp4"), fixture("jpeg_cover.mp4")}, folder_);
  corvane::convert_worker(corvane::job_record());
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(outputs[i]);
    EXPECT_EQ(status_of(i), corvane::kFileDone);
    // One picture and one sound stream; a subtitle, data or cover stream carried over would raise
    // the count.
    EXPECT_EQ(probe_streams(outputs[i]).size(), 2u);
    expect_h264_aac(outputs[i], 320, 240, 44100);
    EXPECT_EQ(video_frame_count(outputs[i]), 50);
  }
}

TEST_F(WorkerTest, SecondAudioStreamGetsAStreamButOnlyTheFirstIsConverted) {
  corvane::BatchTargets targets = test_targets();
  targets.video_width = 160;
  targets.video_height = 120;
  const auto outputs = fill_job({fixture("two_audio.mkv")}, folder_, targets);
  corvane::convert_worker(corvane::job_record());
  EXPECT_EQ(status_of(0), corvane::kFileDone);
  // The second stream stays empty, and MP4 leaves empty tracks out.
  EXPECT_EQ(streams_of_type(outputs[0], "audio").size(), 1u);
  // Its sound starts a little after the file does and keeps its place.
  const double lead = start_seconds(fixture("two_audio.mkv"), "a:0") - start_seconds(fixture("two_audio.mkv"));
  // The output holds the source's samples and also the time before they start: a lead of 0.02 s
  // would add 882 samples at 44100 Hz. Without that term the expected count would be short by the
  // lead.
  EXPECT_NEAR(static_cast<double>(audio_encoded_samples(outputs[0])),
              static_cast<double>(audio_sample_count(fixture("two_audio.mkv"))) + lead * 44100, kSampleSlack);
  EXPECT_EQ(decode_errors(outputs[0]), "");
}

// The default picture has no decoder: the next video stream is converted.
TEST_F(WorkerTest, PictureIsTheFirstVideoStreamThatDecodes) {
  const std::string input = (folder_ / "undecodable-first.mkv").string();
  // Without an undecodable default stream in front, the rest would pass without testing the choice
  // of stream, so a file that came out differently ends the test.
  ASSERT_TRUE(make_undecodable_picture_first(input));
  corvane::BatchTargets targets = test_targets();
  targets.keep_source_size = true;
  const auto outputs = fill_job({input}, folder_, targets);
  corvane::convert_worker(corvane::job_record());
  EXPECT_EQ(status_of(0), corvane::kFileDone);
  EXPECT_EQ(streams_of_type(outputs[0], "video").size(), 1u);
  // The H.264 stream runs for 1 s at 10 pictures a second.
  EXPECT_EQ(video_frame_count(outputs[0]), 10);
  EXPECT_EQ(media_fields(outputs[0])["video.width"], "320");
  EXPECT_EQ(media_fields(outputs[0])["video.height"], "200");
}

// At the source size the rotation stays metadata; at a chosen size the
// pictures are turned (the fidelity table's rotated row).
TEST_F(WorkerTest, RotationIsShownAsInTheSource) {
  corvane::BatchTargets targets = test_targets();
  targets.keep_source_size = true;
  const auto outputs = fill_job({fixture("rotate90.mp4")}, folder_, targets);
  corvane::convert_worker(corvane::job_record());
  EXPECT_EQ(status_of(0), corvane::kFileDone);
  // Checks the fixture first: if it carried no rotation, the comparison below would say nothing
  // about keeping it.
  ASSERT_EQ(video_rotation(fixture("rotate90.mp4")), "-90");
  EXPECT_EQ(video_rotation(outputs[0]), "-90");
}

TEST_F(WorkerTest, BrokenOrMissingEntriesFailAndTheBatchGoesOn) {
  const auto outputs = fill_job({fixture("h264_aac.mp4"), fixture("broken.mp4"), fixture("no-such-file.mp4"),
                                 fixture("h264_aac.mp4"), fixture("mpeg2.ts")},
                                folder_);
  // Replaces the path after fill_job, which puts its outputs into folder_, and before the worker
  // reads it. The source of entry 3 is the same good file as entry 0, so the output path alone
  // makes it fail.
  corvane::job_record().output_paths[3] = "/no-such-folder/out.mp4";
  // Three of the five entries fail and the result is still 0: it speaks for the batch, while the
  // outcome of an entry stands in file_status.
  EXPECT_EQ(corvane::convert_worker(corvane::job_record()), 0);
  EXPECT_EQ(corvane::job_record().current_file.load(), 5);
  EXPECT_EQ(status_of(0), corvane::kFileDone);
  EXPECT_EQ(status_of(1), corvane::kFileFailed);
  EXPECT_EQ(status_of(2), corvane::kFileFailed);
  EXPECT_EQ(status_of(3), corvane::kFileFailed);  // unwritable output
  EXPECT_EQ(status_of(4), corvane::kFileDone);
  EXPECT_EQ(decode_errors(outputs[0]), "");
  EXPECT_EQ(decode_errors(outputs[4]), "");
  EXPECT_FALSE(std::filesystem::exists(outputs[1]));
}

TEST_F(WorkerTest, FailedFirstEntryStillLeavesTheBatchItsEncoders) {
  // The missing file stands first, so the second entry has to convert without an earlier success
  // to build on.
  const auto outputs = fill_job({fixture("no-such-file.mp4"), fixture("h264_aac.mp4")}, folder_);
  corvane::convert_worker(corvane::job_record());
  EXPECT_EQ(status_of(0), corvane::kFileFailed);
  EXPECT_EQ(status_of(1), corvane::kFileDone);
  expect_h264_aac(outputs[1], 320, 240, 44100);
}

TEST_F(WorkerTest, ExistingOutputIsNeverWrittenOverAndTheNextNameIsTaken) {
  const auto outputs = fill_job({fixture("h264_aac.mp4"), fixture("h264_aac.mp4")}, folder_);
  { std::ofstream(outputs[0]) << "keep me"; }
  corvane::convert_worker(corvane::job_record());
  EXPECT_EQ(status_of(0), corvane::kFileDone);
  EXPECT_EQ(status_of(1), corvane::kFileDone);
  std::ifstream kept(outputs[0]);
  std::string text;
  std::getline(kept, text);
  EXPECT_EQ(text, "keep me");
  // The number goes between the name and the extension. The record's output_paths entry is changed
  // to the new name, while outputs[0] still holds the path first asked for; code that needs the
  // written file has to read the record.
  const std::string moved = (folder_ / "out0(0).mp4").string();
  EXPECT_EQ(corvane::job_record().output_paths[0], moved);
  expect_h264_aac(moved, 320, 240, 44100);
}

TEST_F(WorkerTest, StreamWithoutEncoderFailsTheEntrySayingWhyAndLeavesNoFile) {
  const auto outputs = fill_job({fixture("h264_aac.mp4")}, folder_);
  // No encoder is registered for AV_CODEC_ID_NONE. The part of the reason after the colon is
  // FFmpeg's own text for that error.
  corvane::job_record().video_codec_id = AV_CODEC_ID_NONE;
  corvane::convert_worker(corvane::job_record());
  EXPECT_EQ(status_of(0), corvane::kFileFailed);
  EXPECT_EQ(corvane::job_record().current_file.load(), 1);
  EXPECT_EQ(corvane::job_record().failure_reasons[0], "the encoder refused: Encoder not found");
  // The fixture lies elsewhere and the scratch folder starts out empty, so even a partly written
  // output would show up here.
  EXPECT_TRUE(std::filesystem::is_empty(folder_));
}

TEST_F(WorkerTest, ProgressStaysWithinBoundsAndZeroDurationKeepsZero) {
  const auto outputs = fill_job({fixture("h264_aac.mp4"), fixture("h264_aac.mp4")}, folder_);
  JobRecord& job = corvane::job_record();
  // With a length of 0 there is nothing to measure progress against, so this entry's percent has
  // to stay 0. It is the last entry, and its value is the one read after the batch ends.
  job.duration_seconds[1] = 0;
  std::vector<int> seen;
  ASSERT_TRUE(corvane::start_worker(job));
  while (corvane::worker_running()) {
    // The two values are loaded one after the other, so the worker may move on to the second file
    // in between; the bounds below hold for either file.
    if (job.current_file.load() == 0) seen.push_back(job.percent.load());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  corvane::wait_worker();
  EXPECT_EQ(job.percent.load(), 0);
  for (int p : seen) {
    EXPECT_GE(p, 0);
    EXPECT_LE(p, 100);
  }
}

TEST_F(WorkerTest, CancelEndsTheFileWithATrailerAndLeavesItPending) {
  const auto outputs = fill_job({fixture("ten_seconds.mp4")}, folder_);
  JobRecord& job = corvane::job_record();
  // Progress is measured against this length, so the 20 percent awaited below is reached about 2 s
  // into the clip.
  job.duration_seconds[0] = 10;
  job.video_width = 640;
  job.video_height = 360;
  ASSERT_TRUE(corvane::start_worker(job));
  EXPECT_FALSE(corvane::start_worker(job));  // one batch at a time
  // Also ends when the worker stops early, so a failed conversion cannot leave the test waiting
  // for a percentage that never comes.
  while (corvane::worker_running() && job.percent.load() < 20) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  job.cancel_requested = true;
  corvane::wait_worker();
  EXPECT_FALSE(corvane::worker_running());
  // The entry was begun, so current_file has moved past it even though its status goes back to
  // pending. A cancel before the first entry leaves current_file at 0.
  EXPECT_EQ(job.current_file.load(), 1);
  EXPECT_EQ(status_of(0), corvane::kFilePending);
  // An MP4 cannot be read without the index that its trailer writes, so a clean decode shows that
  // the cancelled file was properly closed.
  EXPECT_EQ(decode_errors(outputs[0]), "");
  const double duration = duration_seconds(outputs[0]);
  // The cancel falls near 2 s, but the worker goes on between the last look at percent and the
  // flag, and pictures already under way may still be written. The bounds are wide for that
  // reason.
  EXPECT_GT(duration, 1.0);
  EXPECT_LT(duration, 9.0);
}

// Each stage's thread carries its name while the file converts.
TEST_F(WorkerTest, StageThreadsAreNamedByTheirStage) {
  fill_job({fixture("ten_seconds.mp4")}, folder_);
  JobRecord& job = corvane::job_record();
  job.video_width = 640;
  job.video_height = 360;
  const std::set<std::string> stages = {"reading", "picture", "video encoder", "sound"};
  std::set<std::string> seen;
  ASSERT_TRUE(corvane::start_worker(job));
  // std::includes needs both ranges sorted, which std::set gives. Names gather in seen from pass
  // to pass, so the stages need not be alive at the same moment, and names of other threads do no
  // harm.
  while (corvane::worker_running() && !std::includes(seen.begin(), seen.end(), stages.begin(), stages.end())) {
    // Linux lists each thread of the process as a folder here, with its name in comm. A thread may
    // end between the listing and the reading; getline then fails and that thread is passed over.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
      std::ifstream comm(task.path() / "comm");
      std::string name;
      if (std::getline(comm, name)) seen.insert(name);
    }
  }
  job.cancel_requested = true;
  corvane::wait_worker();
  for (const std::string& stage : stages) EXPECT_EQ(seen.count(stage), 1u) << stage;
}

TEST_F(WorkerTest, CancelBetweenEntriesStopsBeforeTheNext) {
  fill_job({fixture("h264_aac.mp4"), fixture("h264_aac.mp4")}, folder_);
  JobRecord& job = corvane::job_record();
  // Set before the call, so convert_worker must heed a flag that is already up and must not clear
  // it on entry.
  job.cancel_requested = true;
  // A cancelled batch is no error: the result is 0, as after a full run.
  EXPECT_EQ(corvane::convert_worker(job), 0);
  EXPECT_EQ(job.current_file.load(), 0);
  EXPECT_EQ(status_of(0), corvane::kFilePending);
  EXPECT_EQ(status_of(1), corvane::kFilePending);
}

TEST_F(WorkerTest, MoreEntriesThanTheRecordHoldsAreRefused) {
  JobRecord& job = corvane::job_record();
  fill_job({}, folder_);
  // Only the count is raised, to the smallest one that must be refused; no entry is written beyond
  // the record's arrays.
  job.file_count = corvane::kMaxJobFiles + 1;
  EXPECT_FALSE(corvane::start_worker(job));
  // The direct call is tested as well as start_worker, as either one could otherwise run past the
  // arrays. The refusal shows both in the result and in current_file as -1.
  EXPECT_EQ(corvane::convert_worker(job), -1);
  EXPECT_EQ(job.current_file.load(), -1);
  EXPECT_FALSE(corvane::worker_running());
}

// What ffprobe lists of every packet, in file order.
std::string packet_list(const std::string& path) {
  // Gives one line a packet, without the section name in front. Sizes are compared but not the
  // packets' bytes, and as the lines follow the file, a change in how sound and picture interleave
  // shows as a difference.
  return run_program("ffprobe", {"-v", "error", "-show_entries", "packet=stream_index,pts,dts,duration,size,flags",
                                 "-of", "csv=p=0", path})
      .out;
}

// The stages on their own threads write the same packets, in the same order
// and with the same time stamps, as when they all run on one thread: at the
// source's rate, and at a chosen rate that shows pictures more than once.
TEST_F(WorkerTest, StagesOnTheirOwnThreadsWriteWhatOneThreadWrites) {
  const std::vector<std::string> inputs = {fixture("h264_aac.mp4"), fixture("size_change.ts"),
                                           fixture("two_audio.mkv")};
  for (const double frame_rate : {0.0, 50.0}) {
    SCOPED_TRACE(frame_rate);
    corvane::BatchTargets targets = test_targets();
    // Size and sample rate differ from the 320x240 and 44100 Hz of h264_aac.mp4, so its picture is
    // letterboxed and its sound resampled in both runs.
    targets.video_width = 320;
    targets.video_height = 320;
    targets.audio_sample_rate = 48000;
    targets.frame_rate = frame_rate;
    std::vector<std::string> listed[2];
    for (const bool one_thread : {true, false}) {
      // Each run needs a folder of its own. In a shared one out0.mp4 would be taken already, the
      // worker would move on to out0(0).mp4, and outputs would still name the earlier run's file.
      const auto folder = folder_ / (std::to_string(frame_rate) + (one_thread ? "one" : "threaded"));
      std::filesystem::create_directories(folder);
      const auto outputs = fill_job(inputs, folder, targets);
      corvane::job_record().stages_on_one_thread = one_thread;
      corvane::convert_worker(corvane::job_record());
      // The record is shared by the tests of this program, so the switch is put back before
      // anything else is done.
      corvane::job_record().stages_on_one_thread = false;
      for (size_t i = 0; i < inputs.size(); ++i) {
        EXPECT_EQ(status_of(static_cast<int>(i)), corvane::kFileDone) << inputs[i];
        listed[one_thread ? 0 : 1].push_back(packet_list(outputs[i]));
      }
    }
    for (size_t i = 0; i < inputs.size(); ++i) {
      SCOPED_TRACE(inputs[i]);
      // Two empty lists would be equal too, for instance if ffprobe failed on both files, so a
      // minimum of 25 packets is asked for first.
      EXPECT_GE(std::count(listed[0][i].begin(), listed[0][i].end(), '\n'), 25);
      EXPECT_EQ(listed[0][i], listed[1][i]);
    }
  }
}

}  // namespace
