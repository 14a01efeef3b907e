// A batch that ends because the program does: a stop signal (a logout, a
// service manager) and the window's close box while the progress dialog is up.
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>

#include "app/velmora_app.h"
#include "app/velmora_dlg.h"
#include "controls/check_list_ctrl.h"
#include "engine/run/job_record.h"
#include "engine/run/worker.h"
#include "platform/desktop_services.h"
#include "support/batch_job.h"
#include "support/clips.h"
#include "support/media_probe.h"
#include "support/program_folder.h"
#include "support/scratch_folder.h"
#include "support/window_test.h"
#include "ui_main_window.h"

namespace pf = program_folder;
using corvane::test::fixture_path;

namespace {

// Standard error into a file while it lives; text() gives what was written.
class CapturedErrors {
 public:
  explicit CapturedErrors(const QString& path) : path_(path) {
    saved_ = ::dup(STDERR_FILENO);
    const int fd = ::open(path.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
  }
  ~CapturedErrors() { restore(); }
  QString text() {
    restore();
    return QString::fromStdString(corvane::test::read_bytes(path_.toStdString()));
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    saved_ = -1;
  }
  QString path_;
  int saved_ = -1;
};

bool well_under_way() { return corvane::test::first_file_at(5); }

}  // namespace

class BatchEndTest : public corvane::test::BatchWindowTest {
  Q_OBJECT

 private slots:
  void init() {
    start_batch_test();
    long_clip_ = work_file("long.mp4");
    QVERIFY(make_long_clip(long_clip_, "640x360"));
  }
  void cleanup() { corvane::wait_worker(); }

  void aStopSignalStopsTheBatchSavesTheChoicesAndSaysWhatIsLeft_data() {
    QTest::addColumn<int>("number");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
  }
  void aStopSignalStopsTheBatchSavesTheChoicesAndSaysWhatIsLeft() {
    QFETCH(int, number);
    const QString second = fixture_path("h264_aac.mp4");
    // Once the window is up with both rows: Start (which waits inside the
    // batch), and from a second timer the signal when the first file is well under way.
    QTimer starter;
    bool started = false;
    bool signalled = false;
    connect(&starter, &QTimer::timeout, [&] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dlg = qobject_cast<CVelmoraDlg*>(widget);
        if (started || !dlg || !dlg->isVisible() || dlg->Controls().fileList->RowCount() != 2) continue;
        started = true;
        dlg->Controls().outputFolderBox->setEditText(out());
        dlg->OnStart();
      }
    });
    starter.start(20);
    QTimer signaller;
    connect(&signaller, &QTimer::timeout, [&] {
      if (!started || signalled || !well_under_way()) return;
      signalled = true;
      std::raise(number);
    });
    signaller.start(20);
    const corvane::test::BatchGuard guard([] { std::raise(SIGTERM); });
    CapturedErrors errors(work_file("err"));
    CVelmoraApp app;
    app.InitInstance({long_clip_, second});
    const QString said = errors.text();
    corvane::platform::set_desktop_services(&desktop_);
    QVERIFY(guard.in_time());
    QVERIFY(signalled);

    QCOMPARE(app.ExitCode(), 128 + number);
    // The session ended the batch, not the user: the next start offers it again.
    QCOMPARE(QDir(state_folder()).entryList({"*.state"}, QDir::Files).size(), 1);
    const QString output = out() + "/long.mp4";
    QVERIFY2(said.contains("corvane: " + long_clip_ + ": stopped, the output is cut short: " + output + "\n"),
             qPrintable(said));
    QVERIFY2(said.contains("corvane: " + second + ": not converted\n"), qPrintable(said));
    QCOMPARE(corvane::test::names_in(out().toStdString()), std::vector<std::string>{"long.mp4"});
    const double seconds = corvane::test::duration_seconds(output.toStdString());
    QVERIFY2(seconds > 0 && seconds < 29, qPrintable(QString::number(seconds)));
    QCOMPARE(corvane::test::decode_errors(output.toStdString()), std::string());
    QVERIFY(pf::read_settings().contains("samplerate=0"));  // the choices were saved
  }

  // What the close box of the blocked window runs: a question; yes stops the
  // batch as Stop does and closes the window, no lets it run on.
  void theCloseBoxDuringABatchAsksWhetherToStop_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
  }
  void theCloseBoxDuringABatchAsksWhetherToStop() {
    QFETCH(bool, yes);
    CVelmoraDlg dlg;
    dlg.show();
    dlg.Controls().outputFolderBox->setEditText(out());
    dlg.AddDroppedFiles({long_clip_, fixture_path("h264_aac.mp4")});
    QString asked;
    bool closed_early = false;
    // Two timers: one of them waits inside the question while the other answers it.
    QTimer answerer;
    connect(&answerer, &QTimer::timeout, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        asked = box->text();
        box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
      }
    });
    answerer.start(20);
    QTimer driver;
    connect(&driver, &QTimer::timeout, [&] {
      if (asked.isEmpty() && dlg.ProgressDialog().isVisible() && well_under_way()) {
        dlg.OnCloseDuringBatch();
      } else if (!asked.isEmpty() && !yes && dlg.ProgressDialog().isVisible()) {
        closed_early = closed_early || !dlg.isVisible();
      }
    });
    driver.start(20);
    dlg.OnStart();
    driver.stop();
    answerer.stop();

    QCOMPARE(asked, QString("正在转换。要停止转换并关闭程序吗？"));
    if (yes) {
      QTRY_VERIFY(!dlg.isVisible());
      QVERIFY(!corvane::worker_running());
      QCOMPARE(corvane::test::names_in(out().toStdString()), std::vector<std::string>{"long.mp4"});
      QVERIFY(corvane::test::duration_seconds((out() + "/long.mp4").toStdString()) < 29);
      QVERIFY(pf::read_settings().contains("samplerate=0"));
    } else {
      // The batch ran to its end and the window stayed.
      QVERIFY(!closed_early);
      QVERIFY(dlg.isVisible());
      QCOMPARE(corvane::test::names_in(out().toStdString()), (std::vector<std::string>{"h264_aac.mp4", "long.mp4"}));
      QVERIFY(qAbs(corvane::test::duration_seconds((out() + "/long.mp4").toStdString()) - 30.0) < 0.2);
    }
  }

 private:
  QString long_clip_;
};

QTEST_MAIN(BatchEndTest)
#include "batch_end_test.moc"
