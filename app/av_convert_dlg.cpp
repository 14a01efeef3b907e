#include "app/av_convert_dlg.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QProgressBar>
#include <QShowEvent>

#include "presets/settings.h"
#include "presets/text_catalogue.h"
#include "presets/text_keys.h"
#include "ui_progress_dialog.h"

namespace {

// From the texts the main window loaded at its start.
QString language_text(const corvane::presets::TextKey& key) {
  return QString::fromStdString(corvane::presets::text_catalogue().text(key));
}

}  // namespace

CAVConvertDlg::CAVConvertDlg(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::CAVConvertDlg>()) {
  ui_->setupUi(this);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  connect(ui_->stopButton, &QPushButton::clicked, this, &CAVConvertDlg::OnStop);
  connect(ui_->openFolderCheck, &QCheckBox::clicked, this, &CAVConvertDlg::OpenFolderToggled);
}

CAVConvertDlg::~CAVConvertDlg() = default;

void CAVConvertDlg::showEvent(QShowEvent* event) {
  // Spontaneous shows come from the window system, such as restoring a minimised window; a reset
  // then would blank the progress of a running batch.
  if (!event->spontaneous()) OnInitDialog();
  base::showEvent(event);
}

bool CAVConvertDlg::OnInitDialog() {
  namespace keys = corvane::presets::text_keys;
  // Read afresh at every opening: the settings may have changed since.
  ui_->openFolderCheck->setChecked(corvane::presets::read_open_folder_when_done());
  const QString name = language_text(keys::kApplicationName);
  const QString current_file = language_text(keys::kProgressCurrentFileLabel);
  const QString stop = language_text(keys::kStopButton);
  const QString count = language_text(keys::kProgressCountLabel);
  // A new batch starts blank: nothing of the one before shows until the first tick.
  ui_->fileLine->clear();
  ui_->countLine->clear();
  ui_->fileBar->setValue(0);
  ui_->batchBar->setValue(0);
  ui_->currentFileLabel->setText(current_file);
  ui_->countLabel->setText(count);
  ui_->stopButton->setToolTip(stop);
  ui_->stopButton->setText(stop);
  ui_->openFolderCheck->setText(language_text(keys::kOpenWhenDoneBox));
  setWindowTitle(name);
  return true;
}

void CAVConvertDlg::keyPressEvent(QKeyEvent* event) {
  // QDialog itself rejects on Escape and presses the default button on Enter, so a stray key could
  // end the batch.
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
      event->accept();  // neither closes the dialog
      return;
    default:
      base::keyPressEvent(event);
  }
}

void CAVConvertDlg::EndBatchDisplay() {
  // The main window waits for the worker, without blocking, once told.
  emit StopRequested();
  accept();
}

void CAVConvertDlg::OnStop() { EndBatchDisplay(); }

void CAVConvertDlg::OnClose() {
  corvane::presets::write_open_folder_when_done(ui_->openFolderCheck->isChecked());
  EndBatchDisplay();
}

void CAVConvertDlg::closeEvent(QCloseEvent* event) {
  // A dialog already hidden by accept() skips OnClose, so a late close event does not request the
  // stop twice.
  if (isVisible()) OnClose();
  event->accept();
}
