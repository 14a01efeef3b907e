/*
 * Takes a batch from the Start command to its end while a worker converts. Start waits for any
 * earlier worker, then checks the rows, leaves out files already converted, fills the shared job
 * record, starts the worker and stays in the progress dialog's own loop. During that loop a timer
 * reads the job record and writes to the dialog and the list through PollView. The stop button,
 * the close box, a stop signal and the poll's own closing of the dialog all lead to its
 * StopRequested signal, which cancels the job and waits for the worker before the rows are marked.
 */
#include "app/batch_run.h"

#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QTreeWidgetItem>
#include <QWidget>
#include <cstdio>
#include <optional>
#include <vector>

#include "app/av_convert_dlg.h"
#include "app/batch_notice.h"
#include "app/desktop_opens.h"
#include "app/file_list.h"
#include "app/interface_reasons.h"
#include "app/options_panel.h"
#include "app/start_command.h"
#include "app/unfinished_files.h"
#include "app/window_texts.h"
#include "app/worker_watch.h"
#include "controls/check_list_ctrl.h"
#include "engine/run/batch.h"
#include "engine/run/job_record.h"
#include "engine/run/worker.h"
#include "platform/qt/desktop_notification.h"
#include "platform/shown_name.h"
#include "presets/settings.h"
#include "presets/text_keys.h"
#include "ui_progress_dialog.h"

namespace keys = corvane::presets::text_keys;
using corvane::window::qtext;
using corvane::window::show_message;
using corvane::window::text;

namespace {

constexpr int kPollPeriodMs = 500;
// Between the list and the line under it.
constexpr int kSummaryGap = 2;

}  // namespace

// The line under the list that says how the last batch ended; it follows the
// list wherever the window's layout puts it.
class BatchRun::SummaryLine final : public QObject {
 public:
  SummaryLine(QWidget& window, QWidget& list) : list_(list), label_(new QLabel(&window)) {
    label_->setObjectName("batchSummary");
    label_->setTextFormat(Qt::PlainText);
    label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label_->hide();
    list_.installEventFilter(this);
  }

  void Show(const QString& line, const QString& tip) {
    whole_ = line;
    label_->setToolTip(tip);
    label_->setAccessibleDescription(tip);
    label_->setVisible(!line.isEmpty());
    Place();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &list_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) Place();
    return false;
  }

 private:
  // Under the list, as wide as it; a line too long for it ends in "…".
  void Place() {
    const QRect list = list_.geometry();
    const QFontMetrics metrics(label_->font());
    // QRect::bottom() is the last row of pixels inside the list, hence the + 1: a list at y 10 and
    // 100 high ends at 109, and the line starts at 112.
    label_->setGeometry(list.x(), list.bottom() + 1 + kSummaryGap, list.width(), metrics.height());
    label_->setText(metrics.elidedText(whole_, Qt::ElideRight, list.width()));
    label_->setAccessibleName(whole_);
  }

  QWidget& list_;
  QLabel* label_;  // owned by the window
  // Kept whole because the label holds only the shortened text; a list made wider again needs the
  // full line to measure from.
  QString whole_;
};

// The poll's window side: the progress dialog's lines and bars, the list's
// status column and tick boxes.
class BatchRun::PollView final : public corvane::ProgressView {
 public:
  PollView(BatchRun& run, CCheckListCtrl& list, DesktopOpens& opens) : run_(run), list_(list), opens_(opens) {}

  void set_file_line(const std::string& path, const std::string& tail) override {
    QLabel& line = *run_.progress_.Controls().fileLine;
    const QString rest = QString::fromStdString(tail);
    // The tail is measured first and the path gets what is left, less 4 pixels; a line too narrow
    // for the tail leaves the path no room, not a negative one.
    const QFontMetrics metrics(line.font());
    // A long path gives way in its middle, so the percentage stays in sight.
    const int room = std::max(0, line.width() - metrics.horizontalAdvance(rest) - 4);
    const QString shown = QString::fromStdString(corvane::platform::shown_name(path));
    line.setText(metrics.elidedText(shown, Qt::ElideMiddle, room) + rest);
  }
  void set_count_line(const std::string& line) override {
    run_.progress_.Controls().countLine->setText(QString::fromStdString(line));
  }
  void set_file_bar(int value) override { run_.progress_.Controls().fileBar->setValue(value); }
  void set_batch_bar(int value) override { run_.progress_.Controls().batchBar->setValue(value); }
  void stop_timer() override { run_.poll_timer_.stop(); }
  void close_dialog() override {
    if (run_.progress_.isVisible()) run_.progress_.OnClose();
  }
  std::string row_path(int row) override { return list_.Text(row, FileList::kPathColumn).toStdString(); }
  std::string row_status(int row) override { return list_.Text(row, FileList::kStatusColumn).toStdString(); }
  void set_row_status(int row, const std::string& status) override {
    list_.SetText(row, FileList::kStatusColumn, QString::fromStdString(status));
  }
  void set_row_failure_reason(int row, const std::string& reason) override {
    if (QTreeWidgetItem* item = list_.topLevelItem(row)) {
      item->setToolTip(FileList::kStatusColumn, QString::fromStdString(reason));
    }
  }
  void untick_row(int row) override { list_.SetChecked(row, false); }
  void message_box(const std::string& message) override { show_message(message); }
  void open_output_folder() override { opens_.OpenFolder(run_.panel_.FolderText()); }
  void show_summary(const std::string& line, const std::string& tip) override {
    run_.summary_->Show(QString::fromStdString(line), QString::fromStdString(tip));
  }
  void batch_ended(int converted, int failed) override {
    corvane::platform::notify_desktop(
        text(keys::kApplicationName),
        corvane::with_skipped_count(corvane::batch_notice(text(keys::kBatchNotice), converted, failed),
                                    text(keys::kSkippedCount), run_.poll_state_.skipped_files));
  }

 private:
  BatchRun& run_;
  CCheckListCtrl& list_;
  DesktopOpens& opens_;
};

// PollView is handed *this before poll_timer_ and poll_state_ exist, since members are built in
// the order they are declared; its constructor may therefore store the reference but not use it.
BatchRun::BatchRun(QWidget& window, CAVConvertDlg& progress, CCheckListCtrl& list, FileList& files,
                   OptionsPanel& panel, DesktopOpens& opens, WorkerWatch& watch)
    : window_(window),
      progress_(progress),
      files_(files),
      panel_(panel),
      watch_(watch),
      view_(std::make_unique<PollView>(*this, list, opens)),
      summary_(std::make_unique<SummaryLine>(window, list)) {
  poll_state_.ticked_rows.fill(-1);
  poll_timer_.setInterval(kPollPeriodMs);
  QObject::connect(&poll_timer_, &QTimer::timeout, &window_, [this] { Poll(); });
  clock_.start();
  QObject::connect(&progress_, &CAVConvertDlg::StopRequested, &window_, [this] { OnProgressStop(); });
  QObject::connect(&progress_, &CAVConvertDlg::OpenFolderToggled, &window_,
                   [this](bool open) { poll_state_.open_folder_when_done = open; });
}

BatchRun::~BatchRun() = default;

void BatchRun::SetUp() { poll_state_.open_folder_when_done = corvane::presets::read_open_folder_when_done(); }

void BatchRun::Start() {
  // A second Start while the first still waits is dropped, or two batches would follow one wait.
  if (start_waiting_) return;
  start_waiting_ = true;
  // A stopped batch may still be closing its last file: this one starts once it has.
  watch_.WhenEnded([this] {
    start_waiting_ = false;
    StartNow();
  });
}

void BatchRun::StartNow() {
  const std::vector<corvane::ListRow> rows = files_.Rows();
  const std::string folder = panel_.FolderText().toStdString();
  const corvane::StartTexts texts{text(keys::kEmptyListMessage), text(keys::kNothingTickedMessage),
                                  text(keys::kNoSpaceMessage), text(keys::kTooManyFilesMessage),
                                  corvane::folder_fault_text};
  corvane::StartCheck check = corvane::check_start(rows, folder, texts, corvane::system_folder_access());
  poll_state_.ticked_rows = check.ticked_rows;
  if (!check.go) {
    if (check.message) show_message(*check.message);
    return;
  }
  panel_.SetOutputFolder(QString::fromStdString(folder));

  corvane::JobRecord& job = corvane::job_record();
  const corvane::BatchTargets targets = panel_.Targets();
  poll_state_.finished_files = 0;
  poll_state_.timed_entry = -1;
  // Files an earlier batch converted at these settings are left out before the names are chosen.
  const std::vector<corvane::SkippedRow> skipped = panel_.SkipDone()
                                                       ? corvane::skip_converted_rows(rows, check, folder, targets)
                                                       : std::vector<corvane::SkippedRow>();
  // Copied a second time because skip_converted_rows works on check, and the entries below are
  // built from the same check: the poll's table has to number the files as the job record does.
  poll_state_.ticked_rows = check.ticked_rows;
  const std::optional<std::vector<corvane::BatchEntry>> entries = corvane::batch_entries(rows, check, folder);
  if (!entries) return;
  MarkSkippedRows(skipped);
  if (entries->empty()) {
    // Nothing new: the count is told as a batch's end would tell it.
    view_->show_summary(corvane::with_skipped_count({}, text(keys::kSkippedCount), poll_state_.skipped_files), {});
    view_->batch_ended(0, 0);
    return;
  }
  // The order matters: the rows and the job record are ready before the worker runs, and the timer
  // starts only if the worker did. It must start before exec(), which blocks until the dialog
  // closes; the ticks arrive in the dialog's own event loop.
  corvane::begin_batch_rows(poll_state_, check.count, MakePollTexts(), *view_);
  corvane::load_batch(job, *entries, targets);
  if (!corvane::start_worker(job)) return;
  poll_timer_.start();
  if (!progress_.isVisible()) progress_.exec();
}

void BatchRun::MarkSkippedRows(const std::vector<corvane::SkippedRow>& skipped) {
  // Set even when nothing was skipped, so the count of an earlier batch is not told again.
  poll_state_.skipped_files = static_cast<int>(skipped.size());
  const std::string tip = text(keys::kSkippedTooltip);
  for (const corvane::SkippedRow& row : skipped) {
    view_->set_row_status(row.row, text(keys::kStatusSkipped));
    std::string said = tip;
    if (const size_t at = said.find("%1"); at != std::string::npos)
      said.replace(at, 2, corvane::platform::shown_name(row.output));
    // Despite its name the call just sets the status column's tip, so it serves for skipped rows
    // too.
    view_->set_row_failure_reason(row.row, said);
    view_->untick_row(row.row);
  }
}

corvane::PollTexts BatchRun::MakePollTexts() const {
  // Filled by position, so the order here must be that of PollTexts' members; two swapped strings
  // would still compile and put the wrong words in the list.
  return {text(keys::kProgressFileSuffix),
          text(keys::kProgressCountBetween),
          text(keys::kProgressCountSuffix),
          text(keys::kStatusFailed),
          text(keys::kStatusDone),
          text(keys::kLastFileFailedMessage),
          text(keys::kSpeedLabel),
          text(keys::kTimeLeftLabel),
          text(keys::kStatusStopped),
          text(keys::kStoppedTooltip),
          text(keys::kStatusConverting),
          text(keys::kStatusAdded),
          text(keys::kBatchSummary),
          text(keys::kBatchSummaryFailed),
          corvane::entry_failure_text,
          text(keys::kSkippedCount)};
}

void BatchRun::Poll() {
  // The clock has run since construction and is not restarted per batch, so the poll gets a
  // running time in seconds: 1500 ms is passed as 1.5.
  corvane::poll_progress(corvane::job_record(), poll_state_, MakePollTexts(), *view_,
                         static_cast<double>(clock_.elapsed()) / 1000.0);
}

// Only raises a flag: the file in hand may still be open when this returns, so callers that need
// it closed wait through watch_.
void BatchRun::RequestCancel() { corvane::job_record().cancel_requested = true; }

// Also runs when the poll itself ends the batch, since PollView::close_dialog leads through
// OnClose to StopRequested. The timer is stopped before the wait, so no tick touches the rows
// between the stop and mark_stopped_batch.
void BatchRun::OnProgressStop() {
  RequestCancel();
  poll_timer_.stop();
  // The file being converted is closed in a moment; its row then says how far it got.
  watch_.WhenEnded(
      [this] { corvane::mark_stopped_batch(corvane::job_record(), poll_state_, MakePollTexts(), *view_); });
}

void BatchRun::EndOnSignal(int number) {
  // Ends the question's own loop with an answer other than Yes, so CloseDuringBatch returns
  // without closing; the close comes from this call.
  if (stop_question_) stop_question_->reject();
  if (progress_.isVisible()) {
    // The shell's convention for an end by signal: SIGTERM, 15, gives 143. With no progress dialog
    // up the code is left as it was.
    exit_code_ = 128 + number;
    progress_.OnStop();
    // The current file ends as with Stop; what it leaves undone is told then.
    watch_.WhenEnded([] {
      for (const std::string& line : corvane::unfinished_file_lines(corvane::job_record()))
        std::fprintf(stderr, "corvane: %s\n", line.c_str());
      std::fflush(stderr);
    });
  }
  CloseWindowLater();
}

void BatchRun::CloseDuringBatch() {
  if (stop_question_) return;  // asked already
  if (progress_.isVisible()) {
    QMessageBox question(QMessageBox::Question, window_.windowTitle(), qtext(keys::kStopAndCloseQuestion),
                         QMessageBox::Yes | QMessageBox::No, &progress_);
    question.setDefaultButton(QMessageBox::No);
    // A QPointer, so it turns null by itself when the question on the stack goes out of scope,
    // whichever return is taken.
    stop_question_ = &question;
    const int answer = question.exec();
    if (answer != QMessageBox::Yes) return;
    // The batch runs on while the question is open and may have ended meanwhile, so the dialog is
    // looked at again; after a Yes the window closes either way.
    if (progress_.isVisible()) progress_.OnStop();
  }
  CloseWindowLater();
}

// From the event loop: the progress dialog's own loop ends first.
void BatchRun::CloseWindowLater() {
  QTimer::singleShot(0, &window_, [window = &window_] { window->close(); });
}
