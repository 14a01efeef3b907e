// A batch that survives the window: a window killed mid-batch (a real
// SIGKILL of a window process) is offered again at the next start, its
// finished files left alone and the rest converted; states of live windows,
// of another format or corrupt ones are never offered.
#include <sched.h>
#include <sys/stat.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItem>
#include <chrono>
#include <csignal>
#include <cstring>
#include <memory>
#include <optional>

#include "app/batch_state_store.h"
#include "app/file_list.h"
#include "app/velmora_dlg.h"
#include "controls/check_list_ctrl.h"
#include "engine/output/part_file.h"
#include "engine/run/worker.h"
#include "support/clips.h"
#include "support/fake_desktop.h"
#include "support/media_probe.h"
#include "support/run_program.h"
#include "support/scratch_folder.h"
#include "support/window_test.h"
#include "ui_main_window.h"

using corvane::SavedBatch;
using corvane::SavedRow;
using corvane::SavedRowState;
using corvane::test::fixture_path;

namespace {

const QString kWaiting = "等待转换";
const QString kDone = "完成";
const QString kFailed = "失败";
const char* const kChildOption = "--window-batch";
const QString kChosenSize = "1280*720";

// The window program of the kill: one processor, so that a file takes long
// enough to be killed in its middle; the output folder and the size chosen,
// the files added, Start pressed. It ends when the batch has.
int run_window_batch(int argc, char* argv[]) {
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(sched_getcpu(), &one);
  sched_setaffinity(0, sizeof one, &one);
  QApplication application(argc, argv);
  corvane::test::FakeDesktop desktop;
  CVelmoraDlg dlg;
  dlg.show();
  QStringList files;
  for (int i = 3; i < argc; ++i) files << QString::fromLocal8Bit(argv[i]);
  dlg.Controls().outputFolderBox->setEditText(QString::fromLocal8Bit(argv[2]));
  QComboBox& sizes = *dlg.Controls().sizeList;
  sizes.setCurrentIndex(sizes.findText(kChosenSize));
  dlg.AddDroppedFiles(files);
  QTimer starter;
  QObject::connect(&starter, &QTimer::timeout, [&] {
    if (dlg.Controls().fileList->RowCount() < files.size()) return;
    starter.stop();
    dlg.OnStart();
    corvane::wait_worker();
    application.quit();
  });
  starter.start(20);
  return application.exec();
}

// The state files in folder.
QStringList state_files(const QString& folder) {
  QStringList paths;
  for (const QString& name : QDir(folder).entryList({"*.state"}, QDir::Files)) paths << folder + "/" + name;
  return paths;
}

std::optional<SavedBatch> read_state(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return corvane::parse_batch_state(file.readAll());
}

enum class Answer { Yes, No, Closed };

// Answers the restore question (or any box) when it shows; what it asked is kept.
class QuestionAnswerer {
 public:
  explicit QuestionAnswerer(Answer answer) {
    QObject::connect(&timer_, &QTimer::timeout, [this, answer] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      asked_ << box->text();
      // Closed as a stop signal closes every box.
      if (answer == Answer::Closed)
        box->reject();
      else
        box->button(answer == Answer::Yes ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    timer_.start(20);
  }
  const QStringList& asked() const { return asked_; }

 private:
  QTimer timer_;
  QStringList asked_;
};

struct FileStamp {
  ino_t inode = 0;
  int64_t mtime_ns = 0;
  bool operator==(const FileStamp& other) const { return inode == other.inode && mtime_ns == other.mtime_ns; }
};

FileStamp stamp_of(const QString& path) {
  struct stat info {};
  if (::stat(path.toLocal8Bit().constData(), &info) != 0) return {};
  return {info.st_ino, int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec};
}

// The pictures' time stamps and hashes, as ffmpeg's framemd5 gives them.
struct Picture {
  QString pts;
  QString hash;
};

std::vector<Picture> pictures_of(const QString& path) {
  const corvane::test::ProgramResult result = corvane::test::run_program(
      "ffmpeg", {"-nostdin", "-v", "error", "-i", path.toStdString(), "-map", "0:v:0", "-f", "framemd5", "-"});
  std::vector<Picture> pictures;
  for (const QString& line : QString::fromStdString(result.out).split('\n')) {
    const QStringList fields = line.split(',');
    if (line.startsWith('#') || fields.size() < 6) continue;
    pictures.push_back({fields[1].trimmed(), fields[5].trimmed()});
  }
  return pictures;
}

// A row of a state as the window writes it.
SavedRow saved_row(const QString& path, SavedRowState state, bool ticked, const QString& output = {}) {
  SavedRow row;
  row.texts = {path, "mp4", "00:00:01.000", "320*240", "300kbps", "25.00fps", "", "100"};
  row.state = state;
  row.ticked = ticked;
  row.output = output;
  if (!output.isEmpty()) {
    row.part = QString::fromStdString(corvane::resumable_part_path(output.toStdString(), path.toStdString()));
    row.stamp = corvane::source_stamp(path.toStdString()).value_or(corvane::SourceStamp{});
  }
  return row;
}

bool write_file(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

}  // namespace

Q_DECLARE_METATYPE(Answer)

class BatchStateTest : public corvane::test::BatchWindowTest {
  Q_OBJECT

 private slots:
  // The recipe: three files, the window killed with SIGKILL in the
  // middle of the second, then started again and answered yes.
  void aKilledWindowsBatchIsRestoredAndTheRestConverted() {
    QStringList sources;
    for (const QString name : {"first", "second", "third"}) {
      sources << work_file(name + ".mp4");
      QVERIFY(corvane::test::make_clip(sources.back().toStdString(), 60, "1280x720", 25));
    }
    const QString first_out = out() + "/first.mp4";
    const QString second_out = out() + "/second.mp4";
    {
      std::vector<std::string> args{kChildOption, out().toStdString()};
      for (const QString& source : sources) args.push_back(source.toStdString());
      corvane::test::RunningProgram window(QCoreApplication::applicationFilePath().toStdString(), args);
      // Killed once the state says the first is done and the second under
      // way, a few seconds into it.
      const bool second_under_way = window.wait_until(
          [&] {
            const QStringList states = state_files(state_folder());
            const std::optional<SavedBatch> batch = states.size() == 1 ? read_state(states[0]) : std::nullopt;
            return batch && batch->rows.size() == 3 && batch->rows[0].state == SavedRowState::Done &&
                   batch->current_row == 1;
          },
          std::chrono::seconds(120));
      if (!second_under_way) QFAIL(window.wait().err.c_str());
      // Its temporary output holds some 40% of what the first one became.
      const qint64 whole = QFileInfo(first_out).size();
      window.wait_until([&] {
        for (const QFileInfo& file : QDir(out()).entryInfoList({".corvane-*"}, QDir::Files | QDir::Hidden))
          if (file.size() * 5 >= whole * 2) return true;
        return false;
      });
      ::kill(window.pid(), SIGKILL);
      const corvane::test::ProgramResult killed = window.wait();
      QVERIFY2(killed.signal == SIGKILL, (std::to_string(killed.exit_code) + " " + killed.err.substr(0, 3000)).c_str());
    }
    const QStringList states = state_files(state_folder());
    QCOMPARE(states.size(), 1);
    const std::optional<SavedBatch> left = read_state(states[0]);
    QVERIFY(left);
    QVERIFY2(left->current_row == 1 && !QFile::exists(second_out), "the second file ended before the kill");
    QCOMPARE(QFileInfo(state_folder()).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    const FileStamp first_stamp = stamp_of(first_out);
    QVERIFY(first_stamp.inode != 0);
    const QString part =
        QString::fromStdString(corvane::resumable_part_path(second_out.toStdString(), sources[1].toStdString()));
    part_left_by_kill_ = QFile::exists(part);

    QuestionAnswerer yes(Answer::Yes);
    CVelmoraDlg dlg;
    dlg.show();
    QTRY_COMPARE(yes.asked().size(), 1);
    QCOMPARE(yes.asked()[0],
             QString("上次的转换没有完成：3 个文件中已转换 1 个。要恢复文件列表吗？按“开始”后转换其余的文件，"
                     "中断的文件从停止处继续。"));
    CCheckListCtrl& list = *dlg.Controls().fileList;
    QCOMPARE(list.RowCount(), 3);
    const bool ticks[] = {false, true, true};
    const QString statuses[] = {kDone, kWaiting, kWaiting};
    for (int r = 0; r < 3; ++r) {
      QCOMPARE(list.Text(r, 0), sources[r]);
      QCOMPARE(list.Text(r, 6), statuses[r]);
      QCOMPARE(list.IsChecked(r), ticks[r]);
    }
    QCOMPARE(list.Text(1, 2), QString("00:01:00.000"));
    // The choices the batch ran with.
    QCOMPARE(dlg.Controls().sizeList->currentText(), kChosenSize);
    QCOMPARE(dlg.Controls().outputFolderBox->currentText(), out());

    corvane::test::BatchGuard guard([&] { dlg.RequestCancel(); });
    dlg.OnStart();
    QVERIFY(guard.in_time());
    corvane::wait_worker();
    for (int r = 0; r < 3; ++r) QCOMPARE(list.Text(r, 6), kDone);
    // The finished file was not converted again; the others are whole.
    QCOMPARE(corvane::test::names_in(out().toStdString()),
             (std::vector<std::string>{"first.mp4", "second.mp4", "third.mp4"}));
    QVERIFY(stamp_of(first_out) == first_stamp);
    for (const QString name : {"second", "third"}) {
      const std::string output = (out() + "/" + name + ".mp4").toStdString();
      QVERIFY2(qAbs(corvane::test::duration_seconds(output) - 60.0) < 0.1, name.toUtf8().constData());
      QCOMPARE(corvane::test::media_fields(output)["video.width"], std::string("1280"));
      QCOMPARE(corvane::test::decode_errors(output), std::string());
    }
    // A batch run to its end leaves no state.
    QVERIFY(state_files(state_folder()).isEmpty());
    kept_out_ = std::make_unique<QTemporaryDir>();
    QVERIFY(QFile::rename(second_out, kept_out_->filePath("second.mp4")));
    QVERIFY(QFile::copy(sources[1], kept_out_->filePath("source.mp4")));
  }

  // The second file of the test before continued from its part: every
  // picture once, those before the join the same as an uninterrupted
  // conversion's, the length the source's.
  void theInterruptedFileContinuedFromItsPart() {
    if (!kept_out_) QSKIP("the kill test did not run");
    if (!part_left_by_kill_) QSKIP("needs the resumable part writer: the killed window left no part to continue");
    const QString source = kept_out_->filePath("source.mp4");
    // The same settings on one processor, not interrupted.
    corvane::test::RunningProgram window(QCoreApplication::applicationFilePath().toStdString(),
                                         {kChildOption, out().toStdString(), source.toStdString()});
    QCOMPARE(window.wait().exit_code, 0);
    const std::vector<Picture> whole = pictures_of(out() + "/source.mp4");
    const std::vector<Picture> resumed = pictures_of(kept_out_->filePath("second.mp4"));
    QCOMPARE(resumed.size(), size_t(60 * 25));
    QCOMPARE(resumed.size(), whole.size());
    size_t same = 0;
    while (same < whole.size() && whole[same].hash == resumed[same].hash) ++same;
    for (size_t i = 0; i < whole.size(); ++i) QCOMPARE(resumed[i].pts, whole[i].pts);
    // The part kept what was converted before the kill (at least one fragment).
    QVERIFY2(same >= size_t(5 * 25), qPrintable(QString::number(same)));
    const std::string resumed_path = kept_out_->filePath("second.mp4").toStdString();
    QVERIFY(qAbs(corvane::test::duration_seconds(resumed_path) - 60.0) < 0.1);
    QVERIFY(qAbs(corvane::test::audio_sample_count(resumed_path) -
                 corvane::test::audio_sample_count((out() + "/source.mp4").toStdString())) <= 1024);
  }

  // A state a window that is gone left (its lock not held): yes brings the
  // rows back as they stood, a missing file as failed; no removes the state
  // and the parts it planned; a box closed unanswered leaves both for the
  // next start.
  void aLeftStateIsRestoredOrDiscarded_data() {
    QTest::addColumn<Answer>("answer");
    QTest::newRow("yes") << Answer::Yes;
    QTest::newRow("no") << Answer::No;
    QTest::newRow("closed") << Answer::Closed;
  }
  void aLeftStateIsRestoredOrDiscarded() {
    QFETCH(Answer, answer);
    const QString done = fixture_path("h264_aac.mp4");
    const QString stopped = work_file("stopped.mp4");
    const QString missing = work_file("gone.mp4");
    const QString waiting = work_file("waiting.mp4");
    QVERIFY(QFile::copy(done, stopped));
    QVERIFY(QFile::copy(done, waiting));
    SavedBatch batch;
    batch.rows = {saved_row(done, SavedRowState::Done, false, out() + "/h264_aac.mp4"),
                  saved_row(stopped, SavedRowState::Converting, true, out() + "/stopped.mp4"),
                  saved_row(missing, SavedRowState::Waiting, true, out() + "/gone.mp4"),
                  saved_row(waiting, SavedRowState::Waiting, false)};
    batch.rows[0].note = "a note";
    batch.rows[3].tree_root = work_file("");
    batch.current_row = 1;
    batch.choices = {{"sizeList", "7"}, {"allTracksBox", "1"}, {"outputFolderBox", out()}, {"noSuchBox", "1"}};
    const QString part = batch.rows[1].part;
    QVERIFY(write_file(part, "fragments"));
    QVERIFY(QDir().mkpath(state_folder()));
    const QString state = state_folder() + "/window-1-left.state";
    QVERIFY(write_file(state, corvane::batch_state_bytes(batch)));

    QuestionAnswerer answerer(answer);
    CVelmoraDlg dlg;
    dlg.show();
    QTRY_COMPARE(answerer.asked().size(), 1);
    QVERIFY2(answerer.asked()[0].contains("3 个文件中已转换 1 个"), qPrintable(answerer.asked()[0]));
    CCheckListCtrl& list = *dlg.Controls().fileList;
    if (answer != Answer::Yes) {
      QCOMPARE(list.RowCount(), 0);
      const bool kept = answer == Answer::Closed;
      QCOMPARE(QFile::exists(state), kept);
      QCOMPARE(QFile::exists(part), kept);
      if (!kept) QVERIFY(QDir(state_folder()).entryList(QDir::Files).isEmpty());
      return;
    }
    QCOMPARE(list.RowCount(), 4);
    const QString statuses[] = {kDone, kWaiting, kFailed, kWaiting};
    const bool ticks[] = {false, true, false, false};
    for (int r = 0; r < 4; ++r) {
      QCOMPARE(list.Text(r, 0), batch.rows[r].texts[0]);
      QCOMPARE(list.Text(r, 6), statuses[r]);
      QCOMPARE(list.IsChecked(r), ticks[r]);
    }
    QCOMPARE(list.topLevelItem(2)->toolTip(6), QString("文件不存在"));
    QCOMPARE(list.topLevelItem(0)->toolTip(0), QString("a note"));
    // A row added with a folder keeps its place under that folder's tree.
    QCOMPARE(list.topLevelItem(3)->data(FileList::kPathColumn, FileList::kTreeRootRole).toString(), work_file(""));
    QVERIFY(list.topLevelItem(0)->data(FileList::kPathColumn, FileList::kTreeRootRole).toString().isEmpty());
    QCOMPARE(dlg.Controls().sizeList->currentIndex(), 7);
    QVERIFY(dlg.Controls().allTracksBox->isChecked());
    QCOMPARE(dlg.Controls().outputFolderBox->currentText(), out());
    // Nothing starts by itself; the state and its part wait for Start.
    QTest::qWait(300);
    QVERIFY(!corvane::worker_running());
    QVERIFY(QFile::exists(state) && QFile::exists(part));
    // Closed without Start: the restored batch is given up.
    QVERIFY(dlg.close());
    QVERIFY(!QFile::exists(state));
    QVERIFY(!QFile::exists(part));
  }

  // A running window's state is never offered to a second window; a copy
  // of it left without its writer is. A Stop leaves no state.
  void onlyStatesWhoseWriterIsGoneAreOffered() {
    QVERIFY(make_long_clip(work_file("long.mp4"), "640x360"));
    // Unanswered: a no would discard the running batch's part with the copy.
    QuestionAnswerer closer(Answer::Closed);
    CVelmoraDlg running;
    running.show();
    running.Controls().outputFolderBox->setEditText(out());
    running.AddDroppedFiles({work_file("long.mp4")});
    QTRY_COMPARE(running.Controls().fileList->RowCount(), 1);
    QString live_state;
    int offered_while_running = -1;
    int offered_copy = -1;
    QTimer driver;
    connect(&driver, &QTimer::timeout, [&] {
      if (!running.ProgressDialog().isVisible() || live_state.size() || state_files(state_folder()).isEmpty()) return;
      live_state = state_files(state_folder())[0];
      {
        CVelmoraDlg second;
        second.show();
        QTest::qWait(300);
        offered_while_running = static_cast<int>(closer.asked().size());
        second.close();
      }
      // As if the window had been killed: the state without its live lock.
      QFile::copy(live_state, state_folder() + "/window-2-killed.state");
      {
        CVelmoraDlg third;
        third.show();
        // Asked once the window is up; slower under the sanitizers.
        (void)QTest::qWaitFor([&] { return !closer.asked().empty(); }, 10000);
        offered_copy = static_cast<int>(closer.asked().size());
        third.close();
      }
      running.ProgressDialog().OnStop();
    });
    driver.start(20);
    running.OnStart();
    driver.stop();
    QTRY_VERIFY(!corvane::worker_running());
    QCOMPARE(offered_while_running, 0);
    QCOMPARE(offered_copy, 1);
    QVERIFY(QFile::remove(state_folder() + "/window-2-killed.state"));
    // Once the stopped file is closed, the state goes.
    QTRY_VERIFY(state_files(state_folder()).isEmpty());
  }

  // The window starts as always, asking nothing, and leaves such files alone.
  void aCorruptOrForeignStateLetsTheWindowStartNormally_data() {
    SavedBatch batch;
    batch.rows = {saved_row(fixture_path("h264_aac.mp4"), SavedRowState::Waiting, true, out() + "/a.mp4")};
    QByteArray other_format = corvane::batch_state_bytes(batch);
    other_format.replace("\"format\":1", "\"format\":2");
    QByteArray no_rows_texts = corvane::batch_state_bytes(batch);
    no_rows_texts.replace("\"texts\":[", "\"texts\":[1,");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not JSON") << QByteArray("\x00\xff{{ rows", 9);
    QTest::newRow("cut short") << corvane::batch_state_bytes(batch).left(40);
    QTest::newRow("another format") << other_format;
    QTest::newRow("a row without its path") << no_rows_texts;
    QTest::newRow("another program") << QByteArray("{\"program\":\"other\",\"format\":1,\"rows\":[]}");
  }
  void aCorruptOrForeignStateLetsTheWindowStartNormally() {
    QFETCH(QByteArray, bytes);
    QVERIFY(QDir().mkpath(state_folder()));
    const QString state = state_folder() + "/window-3-bad.state";
    QVERIFY(write_file(state, bytes));
    QVERIFY(QDir().mkpath(state_folder() + "/window-4-folder.state"));
    QuestionAnswerer answerer(Answer::Yes);
    CVelmoraDlg dlg;
    dlg.show();
    QTest::qWait(300);
    QVERIFY(answerer.asked().isEmpty());
    QCOMPARE(dlg.Controls().fileList->RowCount(), 0);
    QVERIFY(dlg.isVisible());
    QFile kept(state);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), bytes);
  }

 private:
  bool part_left_by_kill_ = false;
  std::unique_ptr<QTemporaryDir> kept_out_;
};

int main(int argc, char* argv[]) {
  if (argc > 2 && std::strcmp(argv[1], kChildOption) == 0) return run_window_batch(argc, argv);
  QApplication application(argc, argv);
  BatchStateTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "batch_state_test.moc"
