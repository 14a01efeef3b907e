// The progress dialog on its own: its texts, its keys, the stop button, the
// close request and the open-folder check box, heard through its signals.
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "app/av_convert_dlg.h"
#include "presets/settings.h"
#include "presets/text_catalogue.h"
#include "support/program_folder.h"
#include "support/window_test.h"
#include "ui_progress_dialog.h"

namespace pf = program_folder;

namespace {

// The texts the main window loads at its start.
void load_texts() { corvane::presets::text_catalogue().load(corvane::presets::language_path()); }

}  // namespace

// Drives one real dialog per test and checks it from outside, through its controls, two signal
// spies and the settings file on disk. Qt Test calls init before each test slot and cleanup after
// it, so no spy count or window state carries over. The tests then show the dialog, act on it and
// compare. The stop button and the close box each raise one stop request, but only closing saves
// the check box.
class ProgressDialogTest : public corvane::test::WindowTest {
  Q_OBJECT

 private slots:
  void init() {
    start_test();
    // The texts are loaded before the dialog is built.
    load_texts();
    dlg_ = std::make_unique<CAVConvertDlg>();
    stops_ = std::make_unique<QSignalSpy>(dlg_.get(), &CAVConvertDlg::StopRequested);
    toggles_ = std::make_unique<QSignalSpy>(dlg_.get(), &CAVConvertDlg::OpenFolderToggled);
  }
  void cleanup() {
    stops_.reset();
    toggles_.reset();
    dlg_.reset();
  }

  // init has already built the dialog when open=0 is written, so this passes only if the saved
  // choice is read when the dialog is shown.
  void opensWithItsLanguageTextsAndTheSavedChoice() {
    pf::write_settings("[LANGUAGE]\nfile=English.ini\n\n[DIR]\nopen=0\n");
    load_texts();
    dlg().show();
    auto& ui = dlg().Controls();
    QVERIFY(!ui.openFolderCheck->isChecked());
    QVERIFY(!ui.currentFileLabel->text().isEmpty());
    QCOMPARE(ui.stopButton->text(), ui.stopButton->toolTip());
    QCOMPARE(ui.openFolderCheck->text(), QString("Open the folder when done"));
    QVERIFY(!dlg().windowTitle().isEmpty());
    dlg().hide();
  }

  void eachOpeningStartsWithEmptyLinesAndBars() {
    auto& ui = dlg().Controls();
    dlg().show();
    // Leftovers of an earlier batch, which the second show must clear on the same dialog object.
    ui.fileLine->setText("/v/last.avi   80% done");
    ui.countLine->setText("3 of 4 files");
    ui.fileBar->setValue(80);
    ui.batchBar->setValue(75);
    dlg().hide();
    dlg().show();
    QCOMPARE(ui.fileLine->text(), QString());
    QCOMPARE(ui.countLine->text(), QString());
    QCOMPARE(ui.fileBar->value(), 0);
    QCOMPARE(ui.batchBar->value(), 0);
    dlg().hide();
  }

  // A plain QDialog rejects on Escape and clicks its default button on Enter; either would hide
  // the window or count a stop here.
  void enterAndEscapeDoNothing() {
    dlg().show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg()));
    QTest::keyClick(&dlg(), Qt::Key_Escape);
    QTest::keyClick(&dlg(), Qt::Key_Enter);
    QVERIFY(dlg().isVisible());
    QCOMPARE(stops_->count(), 0);
    dlg().hide();
  }

  void stopCancelsWithoutWritingTheChoice() {
    dlg().show();
    dlg().Controls().openFolderCheck->click();  // unticks: the window hears of it at once
    QCOMPARE(toggles_->count(), 1);
    QCOMPARE(toggles_->first().first().toBool(), false);
    QElapsedTimer clock;
    clock.start();
    dlg().Controls().stopButton->click();
    QVERIFY2(clock.elapsed() < 500, qPrintable(QString::number(clock.elapsed())));  // no grace waited out
    QVERIFY(!dlg().isVisible());
    QCOMPARE(stops_->count(), 1);
    // The box is unticked by now, yet the file still holds the old value.
    QVERIFY(pf::read_settings().contains("open=1"));
  }

  void closeBoxCancelsAndWritesTheChoice() {
    dlg().show();
    dlg().Controls().openFolderCheck->click();
    QVERIFY(dlg().close());
    QVERIFY(!dlg().isVisible());
    QCOMPARE(stops_->count(), 1);
    // The same click as in the stop test, but closing turns open=1 into open=0.
    QVERIFY(pf::read_settings().contains("open=0"));
  }

 private:
  CAVConvertDlg& dlg() { return *dlg_; }
  std::unique_ptr<CAVConvertDlg> dlg_;
  std::unique_ptr<QSignalSpy> stops_;
  std::unique_ptr<QSignalSpy> toggles_;
};

QTEST_MAIN(ProgressDialogTest)
#include "progress_dialog_test.moc"
