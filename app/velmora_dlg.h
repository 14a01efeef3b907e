#pragma once
// The main window: the file list, the output options panel, the command
// buttons and the how-to link; runs the Start command and polls the batch.
// Each job is done by a part of its own (the look, the options panel, the
// file list, the batch run, desktop opens, window dragging); the window
// holds them, wires its buttons and events to them and keeps their order.
#include <QDialog>
#include <QStringList>
#include <QTranslator>
#include <memory>

#include "app/av_convert_dlg.h"
#include "app/close_box_filter.h"

namespace Ui {
class CVelmoraDlg;
}
class BatchRun;
class DesktopOpens;
class FileList;
class MainWindowLook;
class OptionsPanel;
class WindowDrag;
class WorkerWatch;

class CVelmoraDlg : public QDialog {
  Q_OBJECT

 public:
  using base = QDialog;

  explicit CVelmoraDlg(QWidget* parent = nullptr);
  ~CVelmoraDlg() override;

  // Window initialisation; runs once, when the window is first shown.
  bool OnInitDialog();
  // Once the window is up: a batch that a crashed or killed window left is
  // offered again, then the files named on the command line are added.
  void OnWindowUp();

  // Commands.
  void OnAddFile();
  void AddDroppedFiles(const QStringList& paths);
  // Files named on the command line: added as a drop once the window is up.
  void AddFilesAtStart(const QStringList& paths) { start_files_ = paths; }
  void OnRemove();
  void OnRemoveAll();
  // The row's file in the desktop's default player; its folder in the file manager.
  void PlayRow(int row);
  void OpenRowFolder(int row);
  // Ticks or unticks every selected row.
  void TickSelectedRows(bool ticked);
  // Returns when the progress dialog closes; a batch that was stopped and is
  // still closing its file is waited for first, from the event loop.
  void OnStart();
  void OnBrowse();
  void OnOpenFolder();
  // A tick of the poll timer: the batch's progress is shown.
  void OnTimer();

  // Asks a running batch to stop once its current file is closed.
  void RequestCancel();
  // A stop signal: a running batch stops as with Stop, each file it leaves
  // undone gets a line on standard error, and the window closes.
  void EndOnSignal(int number);
  // The window's close box while the progress dialog is up: asks whether to
  // stop the batch; yes stops it as Stop does and closes the window.
  void OnCloseDuringBatch();
  // 0, or 128 + the number of the signal that ended a running batch.
  int ExitCode() const;
  bool OpenFolderWhenDone() const;

  CAVConvertDlg& ProgressDialog() { return progress_dlg_; }
  QString OutputFolder() const;
  Ui::CVelmoraDlg& Controls() { return *ui_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void TellIfSettingsNotSaved();

  std::unique_ptr<Ui::CVelmoraDlg> ui_;
  CAVConvertDlg progress_dlg_;
  CloseBoxFilter close_box_filter_;
  // Qt's own texts in the interface language, while the window lives.
  QTranslator qt_texts_;
  std::unique_ptr<WorkerWatch> worker_watch_;
  std::unique_ptr<DesktopOpens> opens_;
  std::unique_ptr<MainWindowLook> look_;
  std::unique_ptr<OptionsPanel> panel_;
  std::unique_ptr<FileList> files_;
  std::unique_ptr<BatchRun> batch_;
  std::unique_ptr<WindowDrag> drag_;
  QStringList start_files_;
  bool initialised_ = false;
  // Set once a close has to wait for a stopped batch to close its file.
  bool close_waiting_ = false;
  // Settings writes that had failed before this window opened.
  int failed_writes_at_start_ = 0;
  bool settings_failure_told_ = false;
};
