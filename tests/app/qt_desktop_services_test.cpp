// The Qt desktop services: the open-file dialog's filter matches regardless
// of case and returns every chosen file.
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>

#include "platform/qt/qt_desktop_services.h"
#include "support/scratch_folder.h"

// Opens the folder in the dialog and returns the names it lists there, once
// the folder has been read; empty when it is not read within the limit.
QStringList shown_in(QFileDialog& dialog, const QString& folder) {
  // The model is only there when Qt draws the dialog itself; without it the list stays empty and
  // the caller's comparison fails.
  auto* model = dialog.findChild<QFileSystemModel*>();
  if (!model) return {};
  // The spy has to listen before the folder changes, or a quick load could go unheard.
  QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
  dialog.setDirectory(folder);
  // A temporary folder may be reached through a symbolic link, so both paths are resolved before
  // they are compared. Signals for other folders are passed over.
  const QString wanted = QFileInfo(folder).canonicalFilePath();
  const bool read = QTest::qWaitFor(
      [&] {
        return std::any_of(loaded.begin(), loaded.end(), [&](const QList<QVariant>& signal) {
          return QFileInfo(signal.at(0).toString()).canonicalFilePath() == wanted;
        });
      },
      30000);
  QStringList names;
  const QModelIndex index = model->index(folder);
  // After a timeout the loop is skipped altogether, so a half-read folder is never reported as a
  // short list.
  for (int row = 0; read && row < model->rowCount(index); ++row) names << model->index(row, 0, index).data().toString();
  return names;
}

class QtDesktopServicesTest : public QObject {
  Q_OBJECT

 private slots:
  // The semicolons between patterns become spaces inside brackets. "*.*" becomes "*", because a Qt
  // wildcard takes the dot literally and would hide names without one.
  void filterTextListsThePatternsForQt() {
    QCOMPARE(corvane::platform::qt_name_filter({"视频文件", "*.rm;*.rmvb;*.wm"}), QString("视频文件 (*.rm *.rmvb *.wm)"));
    QCOMPARE(corvane::platform::qt_name_filters({{"A", "*.mp4"}, {"B", "*.*"}}),
             (QStringList{"A (*.mp4)", "B (*)"}));
  }

  void openFilesMatchesPatternsRegardlessOfCase() {
    QTemporaryDir dir;
    for (const char* name : {"camera.MP4", "phone.mov", "notes.txt"}) {
      QVERIFY(corvane::test::write_bytes(dir.filePath(name).toStdString(), ""));
    }
    QStringList shown;
    // open_files() blocks in the dialog's own event loop, so the answer is queued beforehand and
    // runs once that loop has started.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      shown = shown_in(*dialog, dir.path());
      // Several names go into the edit line quoted and separated by spaces, which is how
      // QFileDialog reads a multiple choice.
      dialog->findChild<QLineEdit*>("fileNameEdit")->setText("\"camera.MP4\" \"phone.mov\"");
      // accept() is protected in QFileDialog, so it is called by name through the meta-object.
      QMetaObject::invokeMethod(dialog, "accept");
    });
    corvane::platform::QtDesktopServices services;
    const std::vector<std::string> chosen = services.open_files({{"Video", "*.mp4;*.mov"}, {"All", "*.*"}});
    // The model's order is of no interest here, only which names passed the filter: camera.MP4
    // does under *.mp4, notes.txt does not.
    shown.sort();
    QCOMPARE(shown, (QStringList{"camera.MP4", "phone.mov"}));
    QCOMPARE(chosen.size(), size_t{2});
    QVERIFY(QString::fromStdString(chosen[0]).endsWith("camera.MP4"));
  }

  // All files lists a file without an extension; the next dialog opens where
  // the last one was left.
  void allFilesShowsEveryFileAndTheNextDialogStartsWhereTheLastEnded() {
    QTemporaryDir dir;
    for (const char* name : {"README", "clip.mp4"}) {
      QVERIFY(corvane::test::write_bytes(dir.filePath(name).toStdString(), ""));
    }
    corvane::platform::QtDesktopServices services;
    QStringList shown;
    QString started_in;
    const auto answer = [&](bool first) {
      // The timer fires after answer() has returned, so its parameter is captured by value; the
      // test's own locals outlive the dialog and can be taken by reference.
      QTimer::singleShot(0, [&, first] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        // This must be read before shown_in() moves the dialog to another folder.
        started_in = dialog->directory().absolutePath();
        if (first) shown = shown_in(*dialog, dir.path());
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText("README");
        QMetaObject::invokeMethod(dialog, "accept");
      });
    };
    answer(true);
    QCOMPARE(services.open_files({{"All", "*.*"}}).size(), size_t{1});
    shown.sort();
    QCOMPARE(shown, (QStringList{"README", "clip.mp4"}));
    answer(false);
    QCOMPARE(services.open_files({{"All", "*.*"}}).size(), size_t{1});
    // The second answer changed no folder, so the dialog was already in the one where the first
    // ended when it opened.
    QCOMPARE(started_in, QDir(dir.path()).absolutePath());
  }

  // The opener's exit status is the answer, and it comes without blocking.
  void linkOpenerAnswersWithItsExitStatus_data() {
    QTest::addColumn<QString>("openers");  // name=exit status, or none
    QTest::addColumn<int>("result");
    // Exit status 0 is answered as 42, 1 as 31, and 2 is passed on as 2. Without xdg-open the
    // x-www-browser script is used, and with no opener at all the answer is 31, the same as for a
    // failed one.
    QTest::newRow("opened") << "xdg-open=0" << 42;
    QTest::newRow("failed") << "xdg-open=1" << 31;
    QTest::newRow("not found") << "xdg-open=2" << 2;
    QTest::newRow("no xdg-open, a browser") << "x-www-browser=0" << 42;
    QTest::newRow("nothing to start") << "" << 31;
  }
  void linkOpenerAnswersWithItsExitStatus() {
    QFETCH(QString, openers);
    QFETCH(int, result);
    QTemporaryDir bin;
    // An empty text gives no parts, so the folder stays empty and there is nothing to start.
    for (const QString& opener : openers.split(' ', Qt::SkipEmptyParts)) {
      const QStringList parts = opener.split('=');
      QFile script(bin.filePath(parts[0]));
      QVERIFY(script.open(QIODevice::WriteOnly));
      script.write("#!/bin/sh\nsleep 0.2\nexit " + parts[1].toUtf8() + "\n");
      script.close();
      // A script without the execute permission could not be started as a program.
      script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    const QByteArray browser = qgetenv("BROWSER");
    // With only the temporary folder on the search path, and no BROWSER, the machine's real
    // openers cannot be picked up and open a page.
    qputenv("PATH", bin.path().toUtf8());
    qunsetenv("BROWSER");
    int answer = -1;
    corvane::platform::QtDesktopServices services;
    services.open_link("https://example.test/help", [&](int code) { answer = code; });
    // This is taken before the event loop runs again, so an answer already present here would have
    // come from within the call.
    const bool waited = answer == -1;  // the call did not wait for the opener
    const bool answered = QTest::qWaitFor([&] { return answer != -1; }, 30000);
    // The environment is restored before the checks, because a failing QVERIFY returns at once and
    // would leave the later tests with the narrowed path.
    qputenv("PATH", path);
    if (!browser.isNull()) qputenv("BROWSER", browser);
    // With nothing to start the answer may come within the call itself, so that row is exempt.
    if (!openers.isEmpty()) QVERIFY(waited);
    QVERIFY(answered);
    QCOMPARE(answer, result);
  }

  void messageBoxCarriesItsWholeCaption() {
    corvane::platform::QtDesktopServices services;
    const QString title = "Corvane Video Converter With A Caption Long Enough To Be Cut Short In A Narrow Box 1.0";
    services.set_message_title(title.toStdString());
    QString shown_title;
    int width = 0;
    // message_box() blocks until the box is closed, so this queued step reads title and width
    // while the box is open and then accepts it.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      shown_title = box->windowTitle();
      width = box->width();
      box->accept();
    });
    services.message_box("OK?");
    QCOMPARE(shown_title, title);
    // Window managers draw captions in bold, beside an icon and three buttons
    // (about 100 pixels); Qt's own allowance leaves them cut short.
    QFont caption_font = QApplication::font();
    caption_font.setBold(true);
    // The limit is computed from the application's font, so it follows the fonts of the machine
    // running the test.
    const int needed = QFontMetrics(caption_font).horizontalAdvance(title) + 100;
    QVERIFY2(width >= needed, qPrintable(QString("%1 < %2").arg(width).arg(needed)));
  }
};

QTEST_MAIN(QtDesktopServicesTest)
#include "qt_desktop_services_test.moc"
