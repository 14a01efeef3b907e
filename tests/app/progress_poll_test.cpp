#include "app/progress_poll.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "app/batch_notice.h"

namespace corvane {
namespace {

// Records what the poll shows.
class RecordingView : public ProgressView {
 public:
  std::string file_line, count_line;
  int file_bar = -1, batch_bar = -1;
  int timer_stops = 0, closes = 0, folder_opens = 0;
  std::map<int, std::string> status;
  std::map<int, std::string> failure_reason;
  std::map<int, bool> ticked;
  std::vector<std::string> messages;
  int converted = -1, failed = -1;
  std::string summary = "unset", summary_tip;

  void set_file_line(const std::string& path, const std::string& tail) override { file_line = path + tail; }
  void set_count_line(const std::string& text) override { count_line = text; }
  void set_file_bar(int value) override { file_bar = value; }
  void set_batch_bar(int value) override { batch_bar = value; }
  void stop_timer() override { ++timer_stops; }
  void close_dialog() override { ++closes; }
  std::string row_path(int row) override { return "/v/file" + std::to_string(row) + ".avi"; }
  std::string row_status(int row) override { return status[row]; }
  void set_row_status(int row, const std::string& text) override { status[row] = text; }
  void set_row_failure_reason(int row, const std::string& reason) override { failure_reason[row] = reason; }
  void untick_row(int row) override { ticked[row] = false; }
  void message_box(const std::string& text) override { messages.push_back(text); }
  void open_output_folder() override { ++folder_opens; }
  void show_summary(const std::string& line, const std::string& tip) override {
    summary = line;
    summary_tip = tip;
  }
  void batch_ended(int c, int f) override {
    converted = c;
    failed = f;
  }
};

// clang-format off
const PollTexts kTexts{"done", "of", "files", "FAILED", "OK", "last failed", "speed", "left", "STOPPED", "at %1 of %2",
                       "CONVERTING", "waiting", "%1 done %2 failed %3 stopped", "failed: %1", {},
                       "%1 skipped"};
// clang-format on

class Poll : public ::testing::Test {
 protected:
  void start(int files) {
    job_ = std::make_unique<JobRecord>();
    job_->total_files = job_->file_count = files;
    state_ = PollState();
    state_.ticked_rows.fill(-1);
    for (int i = 0; i < files; ++i) {
      state_.ticked_rows[i] = i + 10;  // rows differ from entries
      job_->file_status[i] = kFilePending;
      job_->duration_seconds[i] = 10;
      view_.status[i + 10] = "waiting";
      view_.ticked[i + 10] = true;
    }
    job_->current_file = -1;
    job_->percent = 0;
  }
  // One tick with the worker at entry c, percent p.
  bool tick(int c, int p, double now = 0) {
    job_->current_file = c;
    job_->percent = p;
    return poll_progress(*job_, state_, kTexts, view_, now);
  }
  int counted() const { return std::stoi(view_.count_line); }

  std::unique_ptr<JobRecord> job_;
  PollState state_;
  RecordingView view_;
};

TEST_F(Poll, ShowsTheFileLineCountLineAndBars) {
  start(3);
  EXPECT_FALSE(tick(1, 42));
  EXPECT_EQ(view_.file_line, "/v/file11.avi   42% done");
  EXPECT_EQ(view_.count_line, "0 of 3 files");
  EXPECT_EQ(view_.file_bar, 42);
  EXPECT_EQ(view_.batch_bar, 0);
}

TEST_F(Poll, QueuedWorkerShowsNoFileLine) {
  start(2);
  EXPECT_FALSE(tick(-1, 0));
  EXPECT_EQ(view_.file_line, "");
  EXPECT_EQ(view_.count_line, "0 of 2 files");
}

TEST_F(Poll, ThreeFilesThatAllSucceed) {
  start(3);
  state_.open_folder_when_done = true;
  tick(0, 50);
  EXPECT_EQ(counted(), 0);
  job_->file_status[0] = kFileDone;
  tick(1, 0);
  EXPECT_EQ(counted(), 0);  // drawn before the counter is raised
  EXPECT_EQ(view_.status[10], "OK");
  EXPECT_FALSE(view_.ticked[10]);
  tick(1, 50);
  EXPECT_EQ(counted(), 1);
  EXPECT_EQ(view_.batch_bar, 33);
  job_->file_status[1] = kFileDone;
  tick(2, 0);
  EXPECT_EQ(counted(), 1);
  tick(2, 50);
  EXPECT_EQ(counted(), 2);
  EXPECT_EQ(view_.closes, 0);
  job_->file_status[2] = kFileDone;
  EXPECT_TRUE(tick(3, 100));
  EXPECT_EQ(view_.closes, 1);
  EXPECT_GE(view_.timer_stops, 1);
  for (int row = 10; row < 13; ++row) {
    EXPECT_EQ(view_.status[row], "OK") << row;
    EXPECT_FALSE(view_.ticked[row]) << row;
  }
  EXPECT_EQ(view_.folder_opens, 1);
  EXPECT_TRUE(view_.messages.empty());
  EXPECT_EQ(view_.converted, 3);
  EXPECT_EQ(view_.failed, 0);
}

// Short files end several between two ticks: each row reads how its file
// ended at the first tick after, and the file under way reads converting.
TEST_F(Poll, RowsFollowEveryEntryWhateverEndsBetweenTwoTicks) {
  start(5);
  tick(0, 50);
  EXPECT_EQ(view_.status[10], "CONVERTING");
  EXPECT_EQ(view_.status[11], "waiting");
  for (int e = 0; e < 3; ++e) job_->file_status[e] = kFileDone;
  job_->file_status[3] = kFileFailed;
  tick(4, 10);
  for (int row = 10; row < 13; ++row) {
    EXPECT_EQ(view_.status[row], "OK") << row;
    EXPECT_FALSE(view_.ticked[row]) << row;
  }
  EXPECT_EQ(view_.status[13], "FAILED");
  EXPECT_TRUE(view_.ticked[13]);
  EXPECT_EQ(view_.status[14], "CONVERTING");
  // The last file reads done as soon as its status says so, before the worker moves past it.
  job_->file_status[4] = kFileDone;
  tick(4, 100);
  EXPECT_EQ(view_.status[14], "OK");
  EXPECT_FALSE(view_.ticked[14]);
}

// A new batch: the rows it converts read waiting again, their tips gone,
// whatever an earlier batch left in them.
TEST_F(Poll, ANewBatchResetsTheRowsItConverts) {
  start(3);
  job_->file_status[0] = kFileDone;
  job_->file_status[1] = kFileFailed;
  job_->failure_reasons[1] = "broken";
  tick(2, 50);
  view_.status[12] = "STOPPED";
  view_.failure_reason[12] = "at 1 of 2";
  view_.status[20] = "OK";  // a row left out of the new batch
  begin_batch_rows(state_, 3, kTexts, view_);
  for (int row = 10; row < 13; ++row) {
    EXPECT_EQ(view_.status[row], "waiting") << row;
    EXPECT_EQ(view_.failure_reason[row], "") << row;
  }
  EXPECT_EQ(view_.status[20], "OK");
  // The same entries are followed again from the first.
  for (int e = 0; e < 3; ++e) job_->file_status[e] = kFilePending;
  tick(0, 10);
  EXPECT_EQ(view_.status[10], "CONVERTING");
  job_->file_status[0] = kFileDone;
  tick(1, 10);
  EXPECT_EQ(view_.status[10], "OK");
}

TEST_F(Poll, FolderStaysClosedWhenTheBoxIsUnticked) {
  start(1);
  state_.open_folder_when_done = false;
  job_->file_status[0] = kFileDone;
  EXPECT_TRUE(tick(1, 100));
  EXPECT_EQ(view_.folder_opens, 0);
}

TEST_F(Poll, FirstOfTwoFails) {
  start(2);
  tick(0, 30);
  job_->failure_reasons[0] = "No space left on device";
  job_->file_status[0] = kFileFailed;
  tick(0, 30);
  EXPECT_EQ(view_.status[10], "FAILED");  // marked while the worker is still on it
  EXPECT_EQ(view_.failure_reason[10], "No space left on device");
  tick(1, 0);
  tick(1, 60);
  EXPECT_EQ(counted(), 0);
  job_->file_status[1] = kFileDone;
  EXPECT_TRUE(tick(2, 100));
  EXPECT_EQ(counted(), 0);  // raised only in the closing tick
  EXPECT_EQ(view_.status[10], "FAILED");
  EXPECT_TRUE(view_.ticked[10]);
  EXPECT_EQ(view_.status[11], "OK");
  EXPECT_FALSE(view_.ticked[11]);
  EXPECT_EQ(view_.converted, 1);
  EXPECT_EQ(view_.failed, 1);
}

// Entries can end between two ticks; whatever the last one did, every finished
// entry's row shows its outcome when the batch ends or stops.
TEST_F(Poll, EveryFinishedRowEndsRightWhateverTheLastDid) {
  struct Case {
    const char* name;
    std::vector<int8_t> statuses;  // of the entries at the tick that sees the end
    int current;                   // current_file at that tick
    bool cancel;
    std::vector<std::string> rows;  // status texts afterwards
    bool message;
  };
  const Case cases[] = {
      {"last fails", {kFileDone, kFileDone, kFileFailed}, 3, false, {"OK", "OK", "FAILED"}, true},
      {"all done", {kFileDone, kFileFailed, kFileDone}, 3, false, {"OK", "FAILED", "OK"}, false},
      {"stopped", {kFileDone, kFileDone, kFilePending}, 2, true, {"OK", "OK", "STOPPED"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view_ = RecordingView();
    start(3);
    state_.open_folder_when_done = true;
    tick(0, 10);  // the worker then runs through every entry before the next tick
    for (int e = 0; e < 3; ++e) job_->file_status[e] = c.statuses[e];
    job_->cancel_requested = c.cancel;
    EXPECT_TRUE(tick(c.current, 100));
    for (int e = 0; e < 3; ++e) {
      EXPECT_EQ(view_.status[10 + e], c.rows[e]) << e;
      EXPECT_EQ(view_.ticked[10 + e], c.statuses[e] != kFileDone) << e;
    }
    EXPECT_EQ(view_.messages.size(), c.message ? 1u : 0u);
    EXPECT_EQ(view_.folder_opens, c.message || c.cancel ? 0 : 1);
    EXPECT_GE(view_.closes, 1);
  }
}

// The entry a stop cut short reads stopped, its tip saying how far it got;
// the entries after it keep their text.
TEST_F(Poll, CancelClosesTheDialogAndMarksTheCutShortEntry) {
  start(3);
  job_->duration_seconds[1] = 3725.6;
  job_->file_status[0] = kFileDone;
  tick(1, 40);
  job_->video_position = 1490.9;
  job_->audio_position = 1491.2;
  job_->cancel_requested = true;
  EXPECT_TRUE(tick(1, 40));
  EXPECT_EQ(view_.closes, 1);
  EXPECT_EQ(view_.timer_stops, 1);
  EXPECT_EQ(view_.status[10], "OK");
  EXPECT_EQ(view_.status[11], "STOPPED");
  EXPECT_EQ(view_.failure_reason[11], "at 00:24:51 of 01:02:06");
  EXPECT_TRUE(view_.ticked[11]);  // converted again by the next Start
  EXPECT_EQ(view_.status[12], "waiting");
  EXPECT_EQ(view_.folder_opens, 0);

  // Once the stopped worker has moved past it, the entry says how far it got in the end.
  view_.failure_reason.clear();
  job_->reached_seconds[1] = 1492.4;
  job_->current_file = 2;
  job_->video_position = job_->audio_position = 0;
  mark_stopped_batch(*job_, state_, kTexts, view_);
  EXPECT_EQ(view_.status[11], "STOPPED");
  EXPECT_EQ(view_.failure_reason[11], "at 00:24:52 of 01:02:06");
  EXPECT_EQ(view_.status[12], "waiting");

  // A stop that comes as the entry ends leaves it as it ended.
  view_ = RecordingView();
  start(2);
  job_->file_status[0] = kFileFailed;
  job_->current_file = 1;
  job_->file_status[1] = kFileDone;
  job_->cancel_requested = true;
  mark_stopped_batch(*job_, state_, kTexts, view_);
  EXPECT_EQ(view_.status[10], "FAILED");
  EXPECT_EQ(view_.status[11], "OK");
}

TEST_F(Poll, FatalErrorKeepsTheDialogOpen) {
  start(3);
  job_->file_status[0] = kFileDone;
  job_->file_status[1] = kFileFailed;
  EXPECT_FALSE(tick(1, 20));
  EXPECT_FALSE(tick(1, 20));
  EXPECT_EQ(view_.status[11], "FAILED");
  EXPECT_EQ(view_.closes, 0);
}

TEST_F(Poll, AppendsSpeedAndTimeLeftOnceMeasured) {
  start(3);  // three files of 10 s each
  tick(0, 0, 100.0);
  EXPECT_EQ(view_.file_line, "/v/file10.avi   0% done");
  // 5 s of media in 2.5 s: twice real time; 5 s left of this file, 25 s of the batch.
  tick(0, 50, 102.5);
  EXPECT_EQ(view_.file_line, "/v/file10.avi   50% done   speed 2.0x  left 00:00:03");
  EXPECT_EQ(view_.count_line, "0 of 3 files  left 00:00:13");
  // A new file starts a new measurement.
  job_->file_status[0] = kFileDone;
  tick(1, 0, 105.0);
  EXPECT_EQ(view_.file_line, "/v/file11.avi   0% done");
}

TEST(BatchNotice, FillsTheCountsIntoTheLanguagesPattern) {
  EXPECT_EQ(batch_notice("Conversion finished: %1 converted, %2 failed", 12, 3),
            "Conversion finished: 12 converted, 3 failed");
  EXPECT_EQ(batch_notice("%2 失败 %1 成功 %3 100%", 1, 0), "0 失败 1 成功 %3 100%");
}

TEST(TimeLeft, IsWrittenAsHoursMinutesSeconds) {
  EXPECT_EQ(format_time_left(0), "00:00:00");
  EXPECT_EQ(format_time_left(65.4), "00:01:06");
  EXPECT_EQ(format_time_left(3600 * 27 + 1), "27:00:01");
  EXPECT_EQ(format_time_left(-3), "00:00:00");
}

}  // namespace
}  // namespace corvane
