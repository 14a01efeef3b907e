#pragma once
// The progress dialog shown while a batch runs: the current file and its
// percentage, the finished-file count, a bar for each, a stop button and the
// open-folder-when-done check box. The main window's timer fills it and
// hears of the stop and of the check box through the signals.
#include <QDialog>
#include <memory>

namespace Ui {
class CAVConvertDlg;
}

class CAVConvertDlg : public QDialog {
  Q_OBJECT

 public:
  using base = QDialog;

  explicit CAVConvertDlg(QWidget* parent = nullptr);
  ~CAVConvertDlg() override;

  // Dialog initialisation; runs each time the dialog is shown.
  bool OnInitDialog();
  // Stop button.
  void OnStop();
  // Close request (close box, and the poll when a batch ends or is cancelled).
  void OnClose();

  Ui::CAVConvertDlg& Controls() { return *ui_; }

 signals:
  // The batch is to stop and the poll with it: stop button or close request.
  void StopRequested();
  // The open-folder-when-done box was clicked.
  void OpenFolderToggled(bool checked);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Stop requested, then end as with OK.
  void EndBatchDisplay();

  std::unique_ptr<Ui::CAVConvertDlg> ui_;
};
