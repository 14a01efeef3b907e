#pragma once
// A batch from the Start button to its end: the checks and the job record
// filled, the worker started, the poll timer wired to the progress dialog and
// the list, the stop, and a batch ended by a stop signal or the close box.
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <memory>

#include <vector>

#include "app/progress_poll.h"

class CAVConvertDlg;
class CCheckListCtrl;
class DesktopOpens;
class FileList;
class OptionsPanel;
class QWidget;
class WorkerWatch;

class BatchRun {
 public:
  BatchRun(QWidget& window, CAVConvertDlg& progress, CCheckListCtrl& list, FileList& files, OptionsPanel& panel,
           DesktopOpens& opens, WorkerWatch& watch);
  ~BatchRun();

  // Reads DIR key open; the progress dialog's box changes it for this run.
  void SetUp();
  // The Start command; it returns when the progress dialog closes. A stopped
  // batch still closing its file is waited for, without blocking, first.
  void Start();
  // A tick of the poll timer.
  void Poll();
  void RequestCancel();
  // Stop signal: as with Stop, the files left undone told on standard error
  // once the worker has ended, then the window closes.
  void EndOnSignal(int number);
  // The window's close box while the progress dialog is up: asks whether to
  // stop; yes stops the batch as Stop does and closes the window.
  void CloseDuringBatch();

  int ExitCode() const { return exit_code_; }
  bool OpenFolderWhenDone() const { return poll_state_.open_folder_when_done; }

 private:
  class PollView;
  class SummaryLine;

  void StartNow();
  // The progress dialog's stop: the worker is asked to stop and the poll ends;
  // once the worker has closed its file the rows say how far the batch got.
  void OnProgressStop();
  corvane::PollTexts MakePollTexts() const;
  // Rows left out as already converted: their status and tip, unticked; counted for the batch's end.
  void MarkSkippedRows(const std::vector<corvane::SkippedRow>& skipped);
  void CloseWindowLater();

  QWidget& window_;
  CAVConvertDlg& progress_;
  FileList& files_;
  OptionsPanel& panel_;
  WorkerWatch& watch_;
  std::unique_ptr<PollView> view_;
  std::unique_ptr<SummaryLine> summary_;
  QTimer poll_timer_;
  QElapsedTimer clock_;
  corvane::PollState poll_state_;
  QPointer<QMessageBox> stop_question_;
  int exit_code_ = 0;
  bool start_waiting_ = false;
};
