#pragma once
// The progress dialog shown while a batch runs: the current file and its
// percentage, the finished-file count, a bar for each, a stop button and the
// open-folder-when-done check box. The main window's timer fills it.
#include <QDialog>
#include <memory>

namespace Ui {
class CAVConvertDlg;
}

class CVelmoraDlg;

class CAVConvertDlg : public QDialog {
  Q_OBJECT

 public:
  using base = QDialog;

  explicit CAVConvertDlg(QWidget* parent = nullptr);
  ~CAVConvertDlg() override;

  void SetOwner(CVelmoraDlg* owner) { owner_ = owner; }

  // Dialog initialisation; runs each time the dialog is shown.
  bool OnInitDialog();
  // Stop button.
  void OnStop();
  // Close request (close box, and the poll when a batch ends or is cancelled).
  void OnClose();
  // Check box click.
  void OnOpenFolderClicked(bool checked);

  Ui::CAVConvertDlg& Controls() { return *ui_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Cancel, the 100 ms grace, timer 1 off, end as with OK.
  void EndBatchDisplay();

  std::unique_ptr<Ui::CAVConvertDlg> ui_;
  CVelmoraDlg* owner_ = nullptr;
};
