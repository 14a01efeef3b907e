// The main window with the real engine: adding probed files, converting a
// batch to its end, stopping one mid-file, and a batch whose last file fails.
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QMimeData>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "app/velmora_dlg.h"
#include "controls/check_list_ctrl.h"
#include "engine/run/job_record.h"
#include "engine/run/worker.h"
#include "support/batch_job.h"
#include "support/clips.h"
#include "support/media_probe.h"
#include "support/program_folder.h"
#include "support/scratch_folder.h"
#include "support/window_test.h"
#include "ui_main_window.h"
#include "ui_progress_dialog.h"

namespace pf = program_folder;

namespace {

// Presses Stop once the first file is under way, at percent (a stop before
// anything is written leaves no file to look at).
class StopWhenUnderWay {
 public:
  explicit StopWhenUnderWay(CVelmoraDlg& dlg, int percent = 1) {
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this, &dlg, percent] {
      if (!dlg.ProgressDialog().isVisible() || !corvane::test::first_file_at(percent)) return;
      timer_.stop();
      QElapsedTimer clock;
      clock.start();
      dlg.ProgressDialog().Controls().stopButton->click();
      click_ms_ = clock.elapsed();
    });
    timer_.start();
  }
  // How long the click on Stop took; -1 before it.
  qint64 click_ms() const { return click_ms_; }

 private:
  QTimer timer_;
  qint64 click_ms_ = -1;
};

// Counts the times a widget is shown.
class ShowCounter final : public QObject {
 public:
  explicit ShowCounter(QWidget& widget) { widget.installEventFilter(this); }
  int count() const { return count_; }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show) ++count_;
    return false;
  }

 private:
  int count_ = 0;
};

}  // namespace
using corvane::test::decode_errors;
using corvane::test::duration_seconds;
using corvane::test::fixture_path;
using corvane::test::stream_codecs;
using corvane::test::write_bytes;

namespace {

// ffprobe's view of a file named as Qt names it.
double duration_of(const QString& path) { return duration_seconds(path.toStdString()); }

// A drop routed the way Qt routes one from the desktop: to the widget under
// the point, or its nearest ancestor that takes drops. True when it was taken.
bool drop_as_qt_does(QWidget& window, const QPoint& at, const QMimeData& mime) {
  QWidget* target = window.childAt(at);
  if (!target) target = &window;
  while (!target->acceptDrops() && !target->isWindow()) target = target->parentWidget();
  if (!target->acceptDrops()) return false;
  const QPoint local = target->mapFrom(&window, at);
  QDragEnterEvent enter(local, Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) return false;
  QDragMoveEvent move(local, Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(target, &move);
  QDropEvent drop(QPointF(local), Qt::CopyAction, &mime, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  return drop.isAccepted();
}

const QString kWaiting = "等待转换";
const QString kDone = "完成";
const QString kFailed = "失败";
const QString kConverting = "正在转换";

}  // namespace

class BatchTest : public corvane::test::BatchWindowTest {
  Q_OBJECT

 private slots:
  void init() {
    start_batch_test();
    dlg_ = std::make_unique<CVelmoraDlg>();
    shows_ = std::make_unique<ShowCounter>(dlg_->ProgressDialog());
    dlg_->show();
    dlg_->Controls().outputFolderBox->setEditText(out());
  }
  void cleanup() {
    shows_.reset();
    dlg_.reset();
    corvane::wait_worker();
  }

  // A bad file in the middle of five: the four others become rows in their
  // order, and one message at the end names the bad one with its reason.
  void addsEveryFileAndNamesTheRefusedOnesInOneMessage() {
    const QString unreadable = work_file("notes.avi");
    QVERIFY(write_bytes(unreadable.toStdString(), "not a video"));
    desktop_.file_answers.push_back({corvane::test::fixture("h264_aac.mp4"), corvane::test::fixture("mpeg4.avi"),
                                     unreadable.toStdString(), corvane::test::fixture("hevc.mkv"),
                                     corvane::test::fixture("ten_seconds.mp4")});
    dlg_->OnAddFile();
    CCheckListCtrl& list = list_();
    QCOMPARE(list.RowCount(), 4);
    QCOMPARE(desktop_.messages,
             std::vector<std::string>{"以下文件无法添加：\nnotes.avi: 文件无法打开或不含视频\n\n已添加 4 个文件，共 5 个。"});
    const QStringList order = {"h264_aac.mp4", "mpeg4.avi", "hevc.mkv", "ten_seconds.mp4"};
    for (int row = 0; row < 4; ++row) QCOMPARE(list.Text(row, 0), fixture_path(order[row]));
    QCOMPARE(list.Text(0, 1), QString("mp4"));
    QVERIFY(list.Text(0, 2).startsWith("00:00:02."));
    QCOMPARE(list.Text(0, 3), QString("320*240"));
    QCOMPARE(list.Text(0, 5), QString("25.00fps"));
    QCOMPARE(list.Text(0, 6), kWaiting);
    QVERIFY(list.IsChecked(0));
  }

  // Each refused file is named with why, in the interface language.
  void refusedFilesSayWhy() {
    const QString folder = work_file("a folder.mp4");
    QVERIFY(QDir().mkpath(folder));
    const QString locked = work_file("locked.mp4");
    QVERIFY(QFile::copy(fixture_path("h264_aac.mp4"), locked));
    QFile::setPermissions(locked, QFileDevice::WriteOwner);
    const bool locked_unreadable = !QFileInfo(locked).isReadable();  // root reads everything
    dlg_->AddDroppedFiles({work_file("gone.mp4"), folder, locked});
    QCOMPARE(desktop_.messages.size(), size_t{1});
    const QString message = QString::fromStdString(desktop_.messages[0]);
    QVERIFY2(message.contains("gone.mp4: 文件不存在"), qPrintable(message));
    QVERIFY2(message.contains("a folder.mp4: 这是一个文件夹"), qPrintable(message));
    if (locked_unreadable) QVERIFY2(message.contains("locked.mp4: 没有读取权限"), qPrintable(message));
    QCOMPARE(list_().RowCount(), locked_unreadable ? 0 : 1);
  }

  // A long add says how far it is, keeps handling events (the watcher's timer
  // runs while it lasts), and can be cancelled.
  void aLongAddShowsItsProgressAndCanBeCancelled() {
    // A thousand files; the list takes each file once only.
    QStringList many;
    for (int i = 0; i < 1000; ++i) {
      const QString copy = work_file(QString("clip%1.mp4").arg(i));
      if (::link(corvane::test::fixture("h264_aac.mp4").c_str(), copy.toLocal8Bit().constData()) != 0)
        QVERIFY(QFile::copy(fixture_path("h264_aac.mp4"), copy));
      many << copy;
    }
    QString label;
    QTimer watcher;
    connect(&watcher, &QTimer::timeout, [&] {
      auto* progress = dlg_->findChild<QProgressDialog*>();
      if (!progress || !progress->isVisible() || progress->value() < 1) return;
      label = progress->labelText();
      progress->cancel();
    });
    watcher.start(20);
    dlg_->AddDroppedFiles(many);
    watcher.stop();
    QVERIFY2(QRegularExpression("^正在添加第 \\d+ 个文件，共 1,000 个$").match(label).hasMatch(), qPrintable(label));
    const int rows = list_().RowCount();
    QVERIFY2(rows > 0 && rows < 1000, qPrintable(QString::number(rows)));
    QVERIFY(desktop_.messages.empty());
    QVERIFY(!dlg_->findChild<QProgressDialog*>());
  }

  // Dropped on the list, the background or the output-folder box, the files
  // become rows and the folder text stays.
  void droppedFilesAreAddedWhereverTheyLand() {
    auto& ui = dlg_->Controls();
    const QPoint places[] = {ui.fileList->mapTo(dlg_.get(), ui.fileList->rect().center()),
                             ui.outputFolderBox->mapTo(dlg_.get(), ui.outputFolderBox->rect().center()),
                             ui.optionsGroup->mapTo(dlg_.get(), QPoint(4, 4))};
    const QString clips[] = {fixture_path("h264_aac.mp4"), fixture_path("mpeg4.avi"), fixture_path("hevc.mkv")};
    for (int i = 0; i < 3; ++i) {
      QMimeData mime;
      const QUrl clip = QUrl::fromLocalFile(clips[i]);
      mime.setUrls({clip});
      mime.setText(clip.toString());
      QVERIFY(drop_as_qt_does(*dlg_, places[i], mime));
      QTRY_COMPARE(list_().RowCount(), i + 1);
      QCOMPARE(list_().Text(i, 0), clips[i]);
      QCOMPARE(ui.outputFolderBox->currentText(), out());
    }
    QVERIFY(desktop_.messages.empty());
  }

  // A file the list holds already is not added again, under whatever name it
  // comes (twice in one add, through a link, with dots): the add's message
  // names it once.
  void aFileIsAddedOnceOnly() {
    const QString clip = fixture_path("h264_aac.mp4");
    const QString link = work_file("link.mp4");
    QVERIFY(QFile::link(clip, link));
    dlg_->AddDroppedFiles({clip, clip, fixture_path("mpeg4.avi")});
    QCOMPARE(list_().RowCount(), 2);
    QCOMPARE(desktop_.messages,
             std::vector<std::string>{"已在列表中，未再次添加：h264_aac.mp4\n\n已添加 2 个文件，共 3 个。"});
    const QString dotted = QFileInfo(clip).path() + "/./" + QFileInfo(clip).fileName();
    dlg_->AddDroppedFiles({link, dotted, fixture_path("mpeg4.avi"), fixture_path("hevc.mkv")});
    QCOMPARE(list_().RowCount(), 3);
    QCOMPARE(desktop_.messages.back(),
             std::string("已在列表中，未再次添加：link.mp4, h264_aac.mp4, mpeg4.avi\n\n已添加 1 个文件，共 4 个。"));
  }

  void convertsTheTickedFilesWithUniqueNames() {
    // Two inputs named alike and an output already there.
    const QString second = work_file("h264_aac.avi");
    QVERIFY(QFile::copy(fixture_path("mpeg4.avi"), second));
    QFile existing(out() + "/h264_aac.mp4");
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("keep me");
    existing.close();
    dlg_->AddDroppedFiles({fixture_path("h264_aac.mp4"), fixture_path("ten_seconds.mp4"), second});
    QCOMPARE(list_().RowCount(), 3);
    list_().SetChecked(1, false);

    run_batch();

    QCOMPARE(list_().Text(0, 6), kDone);
    QCOMPARE(list_().Text(1, 6), kWaiting);
    QCOMPARE(list_().Text(2, 6), kDone);
    QVERIFY(!list_().IsChecked(0));
    QVERIFY(!list_().IsChecked(1));  // left out, left alone
    QVERIFY(!list_().IsChecked(2));
    const std::pair<QString, QString> outputs[] = {{"h264_aac(0).mp4", fixture_path("h264_aac.mp4")},
                                                   {"h264_aac(1).mp4", second}};
    for (const auto& [name, input] : outputs) {
      const QString path = out() + "/" + name;
      QCOMPARE(stream_codecs(path.toStdString()), (std::vector<std::string>{"h264", "aac"}));
      QVERIFY2(qAbs(duration_of(path) - duration_of(input)) < 0.2, qPrintable(name));
    }
    QVERIFY(!QFile::exists(out() + "/ten_seconds.mp4"));
    QVERIFY(existing.open(QIODevice::ReadOnly));
    QCOMPARE(existing.readAll(), QByteArray("keep me"));
    QCOMPARE(desktop_.opened, std::vector<std::string>{out().toStdString()});
    QVERIFY(desktop_.messages.empty());
    QVERIFY(!dlg_->ProgressDialog().isVisible());
    QVERIFY(pf::read_settings().contains("open=1"));
  }

  // The tick box: every sound track and the text subtitles; the row says
  // that the picture subtitles are left out. The choice is kept on closing.
  void allTracksBoxKeepsEveryTrackAndTheRowNotesPictureSubtitles() {
    QCheckBox& box = *dlg_->Controls().allTracksBox;
    QVERIFY(!box.isChecked());
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(8, box.height() / 2));
    QVERIFY(box.isChecked());
    dlg_->AddDroppedFiles({fixture_path("tracks.mkv")});
    QCOMPARE(list_().RowCount(), 1);
    QVERIFY2(list_().topLevelItem(0)->toolTip(0).startsWith("图片字幕 (hdmv_pgs_subtitle)"),
             qPrintable(list_().topLevelItem(0)->toolTip(0)));

    run_batch();

    QCOMPARE(list_().Text(0, 6), kDone);
    QCOMPARE(stream_codecs((out() + "/tracks.mp4").toStdString()),
             (std::vector<std::string>{"h264", "aac", "aac", "mov_text", "bin_data"}));
    QVERIFY(dlg_->close());
    QVERIFY(pf::read_settings().contains("alltracks=1"));
  }

  // "Skip files already converted", kept on closing: a second Start converts
  // only the file touched since; the other row reads already done with its
  // output in the tip, unticked, its output left alone, and the line under the
  // list counts it. With nothing new nothing starts.
  void skipDoneBoxConvertsOnlyWhatIsNew() {
    QCheckBox& box = *dlg_->Controls().skipDoneBox;
    QVERIFY(!box.isChecked());
    const QString a = work_file("a.mp4");
    const QString b = work_file("b.avi");
    QVERIFY(QFile::copy(fixture_path("h264_aac.mp4"), a));
    QVERIFY(QFile::copy(fixture_path("mpeg4.avi"), b));
    dlg_->AddDroppedFiles({a, b});
    run_batch();
    QCOMPARE(list_().Text(1, 6), kDone);
    const auto mark = [](const QString& path) {
      struct stat info {};
      return ::stat(path.toLocal8Bit().constData(), &info) == 0
                 ? std::make_pair(info.st_ino, info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec)
                 : std::make_pair(ino_t{0}, 0LL);
    };
    const auto b_mark = mark(out() + "/b.mp4");

    box.setFocus();
    QTest::keyClick(&box, Qt::Key_Space);
    QVERIFY(box.isChecked());
    QFile touched(a);
    QVERIFY(touched.open(QIODevice::ReadWrite));
    QVERIFY(touched.setFileTime(QFileInfo(a).lastModified().addSecs(10), QFileDevice::FileModificationTime));
    touched.close();
    list_().SetChecked(0, true);
    list_().SetChecked(1, true);
    run_batch();
    const QString already = "已转换过";
    QCOMPARE(list_().Text(0, 6), kDone);
    QCOMPARE(list_().Text(1, 6), already);
    QVERIFY(!list_().IsChecked(1));
    QCOMPARE(list_().topLevelItem(1)->toolTip(6), "之前已转换为 " + out() + "/b.mp4");
    QCOMPARE(stream_codecs((out() + "/a(0).mp4").toStdString()), (std::vector<std::string>{"h264", "aac"}));
    QVERIFY(mark(out() + "/b.mp4") == b_mark);
    const QLabel* summary = dlg_->findChild<QLabel*>("batchSummary");
    QVERIFY(summary && summary->isVisible());
    QCOMPARE(summary->accessibleName(), QString("转换结束：1 个完成，0 个失败，0 个已停止。 1 个已转换过，跳过。"));

    list_().SetChecked(0, true);
    list_().SetChecked(1, true);
    const int shown = shows_->count();
    dlg_->OnStart();
    QTRY_COMPARE(list_().Text(0, 6), already);
    QCOMPARE(list_().Text(1, 6), already);
    QCOMPARE(shows_->count(), shown);
    QCOMPARE(summary->accessibleName(), QString("2 个已转换过，跳过。"));
    QCOMPARE(QDir(out()).entryList(QDir::Files), (QStringList{"a(0).mp4", "a.mp4", "b.mp4"}));
    QVERIFY(dlg_->close());
    QVERIFY(pf::read_settings().contains("skipdone=1"));
    CVelmoraDlg again;
    again.show();
    QVERIFY(again.Controls().skipDoneBox->isChecked());
  }

  // Four short files end between two polls, then a long one runs: each row
  // reads done within a poll of its file's end, the file under way reads
  // converting, and the line under the list counts them at the end. A second
  // Start makes the rows it converts again wait for their turn.
  void rowsFollowEachFileAndTheLineUnderTheListCountsThem() {
    QStringList files;
    for (const char* name : {"a.mp4", "b.mp4", "c.mp4", "d.mp4"}) {
      files << work_file(name);
      QVERIFY(corvane::test::make_clip(files.back().toStdString(), 0.2, "160x120", 25));
    }
    files << work_file("long.mp4");
    QVERIFY(make_long_clip(files.back()));
    dlg_->AddDroppedFiles(files);
    QCOMPARE(list_().RowCount(), 5);
    // A large picture keeps the last file going through several polls.
    QComboBox& sizes = *dlg_->Controls().sizeList;
    sizes.setCurrentIndex(sizes.findText("1920*1080"));
    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> ended(5, -1), shown(5, -1);
    QSet<QString> long_row_texts;
    QTimer watcher;
    connect(&watcher, &QTimer::timeout, [&] {
      if (!dlg_->ProgressDialog().isVisible()) return;
      for (int e = 0; e < 5; ++e) {
        if (ended[e] < 0 && corvane::job_record().file_status[e] == corvane::kFileDone) ended[e] = clock.elapsed();
        if (shown[e] < 0 && list_().Text(e, 6) == kDone) shown[e] = clock.elapsed();
      }
      long_row_texts << list_().Text(4, 6);
    });
    watcher.start(10);
    run_batch();
    watcher.stop();
    for (int e = 0; e < 5; ++e) {
      QVERIFY2(ended[e] >= 0, qPrintable(QString::number(e)));
      if (e < 4) {  // the last one may end in the tick that closes the dialog
        QVERIFY2(shown[e] >= 0 && shown[e] - ended[e] < 1500,
                 qPrintable(QString("%1: ended at %2 ms, shown at %3 ms").arg(e).arg(ended[e]).arg(shown[e])));
      }
      QCOMPARE(list_().Text(e, 6), kDone);
    }
    QVERIFY2(long_row_texts.contains(kConverting), qPrintable(QStringList(long_row_texts.values()).join(",")));
    const QLabel* summary = dlg_->findChild<QLabel*>("batchSummary");
    QVERIFY(summary && summary->isVisible());
    QCOMPARE(summary->accessibleName(), QString("转换结束：5 个完成，0 个失败，0 个已停止。"));
    QVERIFY(summary->y() > list_().geometry().bottom());
    QVERIFY(summary->geometry().bottom() < dlg_->Controls().optionsGroup->y());

    // Again, for the long file only: its row waits again, the others keep their word.
    sizes.setCurrentIndex(0);
    list_().SetChecked(4, true);
    QSet<QString> again;
    connect(&watcher, &QTimer::timeout, [&] {
      if (dlg_->ProgressDialog().isVisible()) again << list_().Text(4, 6);
    });
    watcher.start(10);
    run_batch();
    QVERIFY2(again.contains(kWaiting) || again.contains(kConverting),
             qPrintable(QStringList(again.values()).join(",")));
    QCOMPARE(list_().Text(4, 6), kDone);
    QCOMPARE(summary->accessibleName(), QString("转换结束：1 个完成，0 个失败，0 个已停止。"));
  }

  void progressLinesShowTheFileItsPercentAndTheCount() {
    const QString long_clip = work_file("long.mp4");
    QVERIFY(make_long_clip(long_clip));
    dlg_->AddDroppedFiles({long_clip, fixture_path("h264_aac.mp4")});
    // A large picture keeps the first file going through several polls, also
    // on an idle machine.
    QComboBox& sizes = *dlg_->Controls().sizeList;
    sizes.setCurrentIndex(sizes.findText("1920*1080"));
    QVERIFY(sizes.currentIndex() >= 0);
    QString file_line, count_line;
    QTimer watcher;
    connect(&watcher, &QTimer::timeout, [&] {
      auto& ui = dlg_->ProgressDialog().Controls();
      if (!dlg_->ProgressDialog().isVisible() || ui.fileBar->value() == 0) return;
      file_line = ui.fileLine->text();
      count_line = ui.countLine->text();
      ui.stopButton->click();
    });
    watcher.start(50);
    run_batch();
    QVERIFY2(QRegularExpression("^/.*long\\.mp4   \\d+% 已完成").match(file_line).hasMatch(), qPrintable(file_line));
    QVERIFY2(count_line.startsWith("0 个文件完成，共 2 个文件"), qPrintable(count_line));
  }

  void stoppingMidFileLeavesAValidShorterFile() {
    const QString long_clip = work_file("long.mp4");
    QVERIFY(make_long_clip(long_clip));
    dlg_->AddDroppedFiles({long_clip, fixture_path("h264_aac.mp4")});
    QCOMPARE(list_().RowCount(), 2);

    StopWhenUnderWay stopper(*dlg_, 5);
    run_batch();
    // Stop answers at once: the window does not wait there for the worker to close the file.
    QVERIFY2(stopper.click_ms() >= 0 && stopper.click_ms() < 500, qPrintable(QString::number(stopper.click_ms())));

    // Adding a file waits, without blocking, for the stopped worker to close its output.
    dlg_->AddDroppedFiles({fixture_path("mpeg4.avi")});
    QTRY_COMPARE(list_().RowCount(), 3);
    QVERIFY(!corvane::worker_running());
    const QString output = out() + "/long.mp4";
    const double seconds = duration_of(output);
    QVERIFY2(seconds > 0 && seconds < 29, qPrintable(QString::number(seconds)));
    QCOMPARE(decode_errors(output.toStdString()), std::string());
    QVERIFY(!QFile::exists(out() + "/h264_aac.mp4"));
    // The row says the file was cut short, and where.
    QCOMPARE(list_().Text(0, 6), QString("已停止"));
    const QRegularExpressionMatch tip = QRegularExpression("^转换在 00:00:(\\d\\d) 处停止，全长 00:00:30$")
                                            .match(list_().topLevelItem(0)->toolTip(6));
    QVERIFY2(tip.hasMatch(), qPrintable(list_().topLevelItem(0)->toolTip(6)));
    QVERIFY2(qAbs(tip.captured(1).toInt() - seconds) < 1.5, qPrintable(QString::number(seconds)));
    QCOMPARE(list_().Text(1, 6), kWaiting);  // never started
    QVERIFY(list_().IsChecked(0));
    QVERIFY(desktop_.opened.empty());
    // The line under the list: the stopped file and the one never begun.
    QCOMPARE(dlg_->findChild<QLabel*>("batchSummary")->accessibleName(),
             QString("转换结束：0 个完成，0 个失败，2 个已停止。"));
  }

  void closingAfterAStopWaitsForTheWorker() {
    const QString long_clip = work_file("long.mp4");
    QVERIFY(make_long_clip(long_clip));
    dlg_->AddDroppedFiles({long_clip});
    StopWhenUnderWay stopper(*dlg_);
    run_batch();
    // The window closes once the stopped worker has closed its file.
    dlg_->close();
    QTRY_VERIFY(!dlg_->isVisible());
    QVERIFY(!corvane::worker_running());
    QCOMPARE(decode_errors((out() + "/long.mp4").toStdString()), std::string());
    QVERIFY(pf::read_settings().contains("samplerate=0"));
  }

  void startingAgainAfterAStopWaitsForTheWorker() {
    const QString long_clip = work_file("long.mp4");
    QVERIFY(make_long_clip(long_clip));
    dlg_->AddDroppedFiles({long_clip});
    StopWhenUnderWay stopper(*dlg_);
    run_batch();
    run_batch();  // at once: the stopped worker may still be closing long.mp4, and the start waits for it
    QCOMPARE(decode_errors((out() + "/long.mp4").toStdString()), std::string());
    QVERIFY(qAbs(duration_of(out() + "/long(0).mp4") - 30.0) < 0.2);
    QCOMPARE(list_().Text(0, 6), kDone);
  }

  void lastFileFailingShowsTheMessageAndKeepsTheFolderClosed() {
    const QString doomed = work_file("doomed.mp4");
    QVERIFY(QFile::copy(fixture_path("h264_aac.mp4"), doomed));
    dlg_->AddDroppedFiles({fixture_path("h264_aac.mp4"), doomed});
    QCOMPARE(list_().RowCount(), 2);
    // The file turns unreadable after it was added.
    QVERIFY(write_bytes(doomed.toStdString(), "gone"));

    run_batch();

    QCOMPARE(desktop_.messages, std::vector<std::string>{"最后一个文件转换失败！"});
    QVERIFY(desktop_.opened.empty());
    QCOMPARE(list_().Text(1, 6), kFailed);
    // The status cell's tooltip says why.
    const QString reason = list_().topLevelItem(1)->toolTip(6);
    QVERIFY2(reason.startsWith("无法打开输入文件: "), qPrintable(reason));
    QVERIFY(list_().IsChecked(1));
    // The file before it converted: it must not wait to be converted again.
    QCOMPARE(list_().Text(0, 6), kDone);
    QVERIFY(!list_().IsChecked(0));
    const QLabel* summary = dlg_->findChild<QLabel*>("batchSummary");
    QCOMPARE(summary->accessibleName(), QString("转换结束：1 个完成，1 个失败，0 个已停止。 失败的文件：doomed.mp4"));
    QVERIFY2(summary->toolTip().startsWith("doomed.mp4: 无法打开输入文件: "), qPrintable(summary->toolTip()));
  }

  // A failed first file: no box, the line under the list names it, and the
  // folder opens for the files that were converted.
  void firstFileFailingIsNamedUnderTheList() {
    const QString doomed = work_file("doomed.mp4");
    QVERIFY(QFile::copy(fixture_path("h264_aac.mp4"), doomed));
    dlg_->AddDroppedFiles({doomed, fixture_path("h264_aac.mp4")});
    QVERIFY(write_bytes(doomed.toStdString(), "gone"));

    run_batch();

    QVERIFY(desktop_.messages.empty());
    QCOMPARE(desktop_.opened, std::vector<std::string>{out().toStdString()});
    QCOMPARE(list_().Text(0, 6), kFailed);
    QCOMPARE(list_().Text(1, 6), kDone);
    QCOMPARE(dlg_->findChild<QLabel*>("batchSummary")->accessibleName(),
             QString("转换结束：1 个完成，1 个失败，0 个已停止。 失败的文件：doomed.mp4"));
  }

 private:
  CCheckListCtrl& list_() { return *dlg_->Controls().fileList; }
  bool make_long_clip(const QString& path) { return BatchWindowTest::make_long_clip(path, "320x240"); }

  // Start, and wait for the progress dialog to close; a start that waits for
  // a stopped batch to close its file is waited for too.
  void run_batch() {
    const corvane::test::BatchGuard guard([this] { dlg_->ProgressDialog().Controls().stopButton->click(); });
    const int shown = shows_->count();
    dlg_->OnStart();
    QTRY_VERIFY_WITH_TIMEOUT(shows_->count() > shown && !dlg_->ProgressDialog().isVisible(), 120000);
    QVERIFY(guard.in_time());
  }

  std::unique_ptr<CVelmoraDlg> dlg_;
  std::unique_ptr<ShowCounter> shows_;
};

QTEST_MAIN(BatchTest)
#include "batch_test.moc"
