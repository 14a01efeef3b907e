#pragma once
// The main window: the file list, the output options panel, the command
// buttons and the how-to link; runs the Start command and polls the batch.
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/av_convert_dlg.h"
#include "app/close_box_filter.h"
#include "app/progress_poll.h"
#include "app/window_layout.h"
#include "presets/output_presets.h"
#include "presets/text_keys.h"

namespace Ui {
class CVelmoraDlg;
}

class CVelmoraDlg : public QDialog {
  Q_OBJECT

 public:
  using base = QDialog;

  explicit CVelmoraDlg(QWidget* parent = nullptr);
  ~CVelmoraDlg() override;

  // Window initialisation; runs once, when the window is first shown.
  bool OnInitDialog();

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
  int ExitCode() const { return exit_code_; }
  bool OpenFolderWhenDone() const { return poll_state_.open_folder_when_done; }

  CAVConvertDlg& ProgressDialog() { return progress_dlg_; }
  QString OutputFolder() const { return output_folder_; }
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
  class PollView;

  // The progress dialog's stop: the worker is asked to stop and the poll timer ends.
  void OnProgressStop();
  void KillProgressTimer();
  // Every path is tried, in order, the window drawn and answering between
  // files; those refused are told in one message at the end. A long add shows
  // how far it is and can be cancelled.
  void AddFiles(const QStringList& paths);
  // Probes path and adds its row at the end; false with the reason when refused.
  bool AddFile(const QString& path, std::string& refusal);
  void SetUpFileList();
  void SetUpTexts();
  void FitLabels();
  void SetUpLayout();
  // Column widths that fit their words; the path column takes what is left.
  void FitColumns();
  void ShowRowMenu(const QPoint& at);
  void RemoveSelectedRows();
  // Opens target with the desktop's default action; a failure is told as
  // failed_key's text, target and why.
  void OpenOnDesktop(const QString& target, const corvane::presets::TextKey& failed_key);
  corvane::PollTexts MakePollTexts() const;
  void SetColumnHeadings(const std::function<QString(const corvane::presets::TextKey&)>& text_of);
  void SetUpLink();
  void SkinButtons();
  void SetUpTooltips();
  void SetUpAccessibleNames();
  void FillPresetLists(const QString& same_as_source);
  corvane::presets::PresetChoice Choice(corvane::presets::PresetList list) const;
  void SaveChoices();
  void TellIfSettingsNotSaved();

  std::unique_ptr<Ui::CVelmoraDlg> ui_;
  CAVConvertDlg progress_dlg_;
  CloseBoxFilter close_box_filter_;
  QPointer<QMessageBox> stop_question_;
  int exit_code_ = 0;
  std::unique_ptr<PollView> poll_view_;
  QTimer poll_timer_;
  QElapsedTimer clock_;
  corvane::PollState poll_state_;
  corvane::presets::PictureSizeMemory size_memory_;
  QString output_folder_;
  QStringList start_files_;
  // Files handed over while an add runs wait for it to end.
  QStringList queued_files_;
  bool adding_ = false;
  std::unique_ptr<WindowLayout> layout_;
  bool initialised_ = false;
  // Settings writes that had failed before this window opened.
  int failed_writes_at_start_ = 0;
  bool settings_failure_told_ = false;
  // Manual window drag where the platform cannot move the window itself.
  bool dragging_ = false;
  QPoint drag_offset_;
};
