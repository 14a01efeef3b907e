// Start-up and closing of the main window as an installed program meets
// them: files named on the command line, and settings that cannot be saved.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <csignal>

#include "app/velmora_app.h"
#include "app/velmora_dlg.h"
#include "controls/check_list_ctrl.h"
#include "engine/run/worker.h"
#include "platform/desktop_services.h"
#include "presets/settings.h"
#include "support/program_folder.h"
#include "support/run_program.h"
#include "support/scratch_folder.h"
#include "support/window_test.h"
#include "ui_main_window.h"

namespace pf = program_folder;
using corvane::test::fixture_path;

class StartUpTest : public corvane::test::WindowTest {
  Q_OBJECT

 public:
  StartUpTest() : WindowTest("[LANGUAGE]\nfile=Chinese.ini\n") {}

 private slots:
  void init() {
    QDir(pf::settings_file()).removeRecursively();
    start_test();
  }
  void cleanup() {
    QDir(pf::settings_file()).removeRecursively();
    corvane::wait_worker();
  }

  // As corvane-cli answers them, with no display at all.
  void versionAndHelpAreToldWithoutADisplay() {
    // Put back when the test ends, passed or not.
    struct NoDisplay {
      const char* names[3] = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"};
      QByteArray saved[3];
      NoDisplay() {
        for (int i = 0; i < 3; ++i) saved[i] = qgetenv(names[i]), qunsetenv(names[i]);
      }
      ~NoDisplay() {
        for (int i = 0; i < 3; ++i)
          if (!saved[i].isNull()) qputenv(names[i], saved[i]);
      }
    } no_display;
    const auto run = [](const char* option) {
      return corvane::test::run_program(CORVANE_BIN_DIR "/corvane", {option});
    };
    for (const char* option : {"-V", "--version"}) {
      const corvane::test::ProgramResult result = run(option);
      QCOMPARE(result.exit_code, 0);
      QVERIFY2(QString::fromStdString(result.out).contains(QRegularExpression("^corvane 1\\.\\d+\\.\\d+\nFFmpeg ")),
               result.out.c_str());
    }
    for (const char* option : {"-h", "--help"}) {
      const corvane::test::ProgramResult result = run(option);
      QCOMPARE(result.exit_code, 0);
      const QString out = QString::fromStdString(result.out);
      QVERIFY2(out.startsWith("Usage: ") && out.contains("--verbose") && out.contains("[FILE...]"), result.out.c_str());
    }
  }

  // As a drop: each probed, the refused one told at the end, the others added in their order.
  void commandLineFilesBecomeRowsOnceTheWindowIsUp() {
    QTemporaryDir work;
    const QString notes = work.filePath("notes.mkv");
    QVERIFY(corvane::test::write_bytes(notes.toStdString(), "not a video"));

    CVelmoraDlg dlg;
    dlg.AddFilesAtStart({fixture_path("h264_aac.mp4"), fixture_path("mpeg4.avi"), notes, fixture_path("hevc.mkv")});
    dlg.show();
    CCheckListCtrl& list = *dlg.Controls().fileList;
    // The files are added in one go once the window is up; the message at
    // its end says what was refused.
    QTRY_VERIFY_WITH_TIMEOUT(!desktop_.messages.empty(), 30000);
    QCOMPARE(desktop_.messages,
             std::vector<std::string>{
                 "以下文件无法添加：\nnotes.mkv: 无法打开：文件已损坏或不是媒体文件\n\n已添加 3 个文件，共 4 个。"});
    QCOMPARE(list.RowCount(), 3);
    QCOMPARE(list.Text(0, 0), fixture_path("h264_aac.mp4"));
    QCOMPARE(list.Text(1, 0), fixture_path("mpeg4.avi"));
    QCOMPARE(list.Text(2, 0), fixture_path("hevc.mkv"));
    QCOMPARE(list.Text(1, 6), QString("等待转换"));
  }

  void settingsThatCannotBeSavedAreToldOnceOnClosing() {
    // A folder where setting.ini should be: every write fails.
    QFile::remove(pf::settings_file());
    QVERIFY(QDir().mkpath(pf::settings_file()));
    const QByteArray locale = qgetenv("LC_ALL");
    qputenv("LC_ALL", "en_US.UTF-8");
    {
      CVelmoraDlg dlg;
      dlg.show();
      QVERIFY(dlg.close());
      dlg.show();
      QVERIFY(dlg.close());
      // No language file could be named, so the locale's language says it.
      QCOMPARE(desktop_.messages.size(), size_t(1));
      QVERIFY(QString::fromStdString(desktop_.messages[0]).startsWith("The settings could not be saved;"));
      QVERIFY(QString::fromStdString(desktop_.messages[0]).endsWith(pf::settings_file()));
    }
    qputenv("LC_ALL", locale);
    QDir(pf::settings_file()).removeRecursively();
    pf::write_settings("[LANGUAGE]\nfile=Chinese.ini\n");
    desktop_.messages.clear();
    CVelmoraDlg saved;
    saved.show();
    QVERIFY(saved.close());
    QVERIFY(desktop_.messages.empty());
    QVERIFY(pf::read_settings().contains("samplerate=0"));
  }

  // A stop signal ends the program as the close box does, also while a
  // message box waits for its OK (here the one Start gives for an empty list).
  void aStopSignalEndsTheProgramWhileAMessageBoxIsOpen() {
    QTimer starter;
    bool started = false;
    connect(&starter, &QTimer::timeout, [&] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dlg = qobject_cast<CVelmoraDlg*>(widget);
        if (started || !dlg || !dlg->isVisible()) continue;
        started = true;
        dlg->OnStart();  // waits inside the box
      }
    });
    starter.start(20);
    QTimer signaller;
    bool signalled = false;
    connect(&signaller, &QTimer::timeout, [&] {
      if (signalled || !qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) return;
      signalled = true;
      std::raise(SIGTERM);
    });
    signaller.start(20);
    // Should the signal be ignored, the box and the window are closed by
    // hand, so that the test ends and fails.
    QTimer late;
    late.setSingleShot(true);
    connect(&late, &QTimer::timeout, [] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget)) box->reject();
        if (auto* dlg = qobject_cast<CVelmoraDlg*>(widget)) QTimer::singleShot(0, dlg, [dlg] { dlg->close(); });
      }
    });
    late.start(20000);
    {
      CVelmoraApp app;
      app.InitInstance({});
      QCOMPARE(app.ExitCode(), 0);
    }
    corvane::platform::set_desktop_services(&desktop_);
    QVERIFY(signalled);
    QVERIFY2(late.isActive(), "the program went on after the signal until its box was closed");
    QVERIFY(pf::read_settings().contains("samplerate=0"));  // the choices were saved
  }

 private:
};

QTEST_MAIN(StartUpTest)
#include "start_up_test.moc"
