#include "app/file_list.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>
#include <QMenu>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QTreeWidgetItem>
#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <utility>

#include "app/add_progress.h"
#include "app/desktop_opens.h"
#include "app/interface_reasons.h"
#include "app/window_texts.h"
#include "app/worker_watch.h"
#include "controls/check_list_ctrl.h"
#include "engine/input/found_video.h"
#include "engine/input/probe.h"
#include "engine/input/probe_text.h"
#include "engine/output/output_names.h"
#include "engine/run/job_record.h"
#include "platform/desktop_services.h"
#include "platform/folder_walk.h"
#include "presets/text_keys.h"

namespace keys = corvane::presets::text_keys;
using corvane::window::filled;
using corvane::window::qtext;
using corvane::window::text;

namespace {

constexpr int kColumnWidths[] = {155, 60, 90, 75, 70, 65, 40, 0};
// Room beside a heading's words (and the header box) and a cell's words.
constexpr int kHeadingRoom = 14;
constexpr int kCellRoom = 10;
constexpr int kSmallestPathWidth = 100;
// How often a folder's walk looks whether it is done.
constexpr std::chrono::milliseconds kWalkWaitMs{15};
// Files named in the message about those that could not be added.
constexpr int kMostRefusalsNamed = 15;
// Column 4 (bit rate) has no heading key; column 7 has a fixed heading.
const corvane::presets::TextKey* const kHeadingKeys[] = {
    &keys::kColumnPath,       &keys::kColumnExtension, &keys::kColumnDuration, &keys::kColumnPictureSize,
    nullptr,                  &keys::kColumnFrameRate, &keys::kColumnStatus,   nullptr};

// The kinds of video the engine reads: the classic thirty, then the others
// FFmpeg reads that people meet (web, camcorder, broadcast, raw streams).
constexpr const char* kMediaPatterns =
    "*.rm;*.rmvb;*.flv;*.swf;*.f4v;*.mov;*.qt;*.avi;*.mpg;*.mpeg;*.mod;*.tod;*.mts;*.ts;*.nut;*.h264;"
    "*.nsv;*.dv;*.m2t;*.vob;*.dat;*.mkv;*.mp4;*.m4v;*.3gp;*.3g2;*.3gpp;*.asf;*.wmv;*.wm;"
    "*.webm;*.m2ts;*.ogv;*.ogg;*.ogm;*.mk3d;*.mxf;*.m2v;*.m1v;*.mpe;*.mpv;*.m2p;*.vro;*.evo;*.divx;*.y4m;"
    "*.ivf;*.264;*.hevc;*.h265;*.265;*.mjpeg;*.mjpg;*.amv;*.gxf;*.nuv;*.wtv;*.dvr-ms;*.f4p;*.bik";

// A file the add left out, and why.
struct RefusedFile {
  std::string name;
  std::string reason;
};

// The files that could not be added, each with why, those the list held
// already (each named once), and how many were added.
std::string refusals_message(const std::vector<RefusedFile>& refused, const QStringList& listed, int added, int asked) {
  std::string message;
  if (!refused.empty()) {
    message = text(keys::kAddFailedHeading);
    for (size_t i = 0; i < refused.size() && i < size_t{kMostRefusalsNamed}; ++i)
      message += "\n" + refused[i].name + ": " + refused[i].reason;
    if (refused.size() > size_t{kMostRefusalsNamed}) message += "\n…";
  }
  if (!listed.isEmpty()) {
    QStringList names = listed.mid(0, kMostRefusalsNamed);
    if (listed.size() > kMostRefusalsNamed) names << "…";
    message += (message.empty() ? "" : "\n") + filled(keys::kAlreadyListed, names.join(", ")).toStdString();
  }
  const QLocale locale;
  return message + "\n\n" + filled(keys::kAddedCount, locale.toString(added), locale.toString(asked)).toStdString();
}

// What tells two names of one file apart from two files: the path with links
// and dots resolved (as given when the file is not there).
QString same_file_key(const QString& path) {
  const QFileInfo info(path);
  const QString canonical = info.canonicalFilePath();
  return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

}  // namespace

FileList::FileList(QWidget& window, CCheckListCtrl& list, DesktopOpens& opens, WorkerWatch& watch)
    : window_(window), list_(list), opens_(opens), watch_(watch) {}

void FileList::SetUp() {
  SetHeadings();
  for (int column = 0; column < CCheckListCtrl::kColumnCount; ++column)
    list_.setColumnWidth(column, kColumnWidths[column]);
  list_.setColumnHidden(kProfileColumn, true);
  list_.InitHeaderCheck();
}

void FileList::SetHeadings() {
  for (int column = 0; column < CCheckListCtrl::kColumnCount; ++column) {
    const corvane::presets::TextKey* key = kHeadingKeys[column];
    list_.SetColumnHeading(column, column == kProfileColumn ? QStringLiteral("profile")
                                   : key                    ? qtext(*key)
                                                            : QString());
  }
}

void FileList::FitColumns() {
  const QFontMetrics heading(list_.header()->font());
  const QFontMetrics cell(list_.font());
  const auto fit = [&](int column, const QStringList& samples) {
    int width = heading.horizontalAdvance(list_.ColumnHeading(column)) + kHeadingRoom;
    for (const QString& sample : samples) width = std::max(width, cell.horizontalAdvance(sample) + kCellRoom);
    return width;
  };
  const int widths[] = {
      0,
      fit(1, {"rmvb"}),
      fit(2, {"00:00:00.000"}),
      fit(3, {"1920*1080"}),
      fit(4, {"99999kbps"}),
      fit(5, {"29.97fps"}),
      fit(6, {qtext(keys::kStatusAdded), qtext(keys::kStatusDone), qtext(keys::kStatusFailed),
              qtext(keys::kStatusStopped), qtext(keys::kStatusConverting)}),
  };
  int used = 0;
  for (int column = 1; column <= kStatusColumn; ++column) {
    list_.setColumnWidth(column, widths[column]);
    used += list_.columnWidth(column);  // the header may keep a column wider
  }
  // Room is kept for the scroll bar a long list brings; no column stretches
  // into it, or the list would scroll sideways once the bar shows.
  list_.header()->setStretchLastSection(false);
  const int bar = std::max(list_.style()->pixelMetric(QStyle::PM_ScrollBarExtent),
                           list_.verticalScrollBar()->sizeHint().width());
  const int room = list_.maximumViewportSize().width() - bar;
  list_.setColumnWidth(kPathColumn, std::max(kSmallestPathWidth, room - used));
}

FileList::Added FileList::AddFile(const QString& path, const QString& tree_root, std::string& refusal) {
  corvane::JobRecord& job = corvane::job_record();
  job.probe_path = path.toStdString();
  const corvane::Refusal refused = corvane::probe_file(job);
  // What a folder holds besides its videos is counted, not named.
  if (!tree_root.isEmpty()) {
    const double seconds = double(job.duration_us / 1000) / 1000.0;
    const int64_t frames = corvane::picture_frames(seconds, job.source_frame_rate_num, job.source_frame_rate_den);
    if (refused.refused() || !corvane::moving_picture(job.source_width, frames)) return Added::NotVideo;
  }
  if (refused.refused()) {
    refusal = corvane::refusal_text(refused);
    return Added::Refused;
  }
  const corvane::ProbeTexts texts = corvane::probe_texts(job.probe_path, job);
  if (QTreeWidgetItem* first = list_.topLevelItem(0)) first->setSelected(false);
  list_.InsertRow(list_.RowCount(),
                  {path, QString::fromStdString(texts.extension), QString::fromStdString(texts.duration),
                   QString::fromStdString(texts.picture_size), QString::fromStdString(texts.bit_rate),
                   QString::fromStdString(texts.frame_rate), qtext(keys::kStatusAdded),
                   QString::fromStdString(texts.profile)},
                  true);
  if (QTreeWidgetItem* item = list_.topLevelItem(list_.RowCount() - 1))
    item->setData(kPathColumn, kTreeRootRole, tree_root);
  QStringList notes;
  if (job.probe_tracks.picture_subtitles() > 0) {
    notes << qtext(keys::kPictureSubtitlesNote)
                 .replace("%1", QString::fromStdString(job.probe_tracks.picture_subtitle_codecs()));
  }
  // Tracks that cannot be decoded are left out.
  const std::string undecodable = job.probe_tracks.undecodable_codecs();
  if (!undecodable.empty()) notes << QString::fromStdString(undecodable) + ": " + qtext(keys::kRefusedNoDecoder);
  if (!notes.isEmpty()) {
    const QString note = notes.join('\n');
    if (QTreeWidgetItem* item = list_.topLevelItem(list_.RowCount() - 1)) {
      for (int column = 0; column < CCheckListCtrl::kColumnCount; ++column) {
        if (column != kStatusColumn) item->setToolTip(column, note);
      }
    }
  }
  return Added::Row;
}

void FileList::Add(const QStringList& paths) {
  if (paths.isEmpty()) return;
  queued_files_ << paths;
  if (adding_ || waiting_) return;
  // A stopped batch may still be closing its last file; the probe shares its state.
  waiting_ = true;
  watch_.WhenEnded([this] {
    waiting_ = false;
    AddNow();
  });
}

std::vector<std::string> FileList::WalkFolder(const QString& folder, AddProgress& progress, bool& stopped) {
  std::atomic<bool> cancel{false};
  std::atomic<size_t> found{0};
  const std::string path = folder.toStdString();
  auto walk = std::async(std::launch::async, [&] { return corvane::platform::walk_folder(path, {&cancel, &found}); });
  const QLocale locale;
  const auto label = [&] { return filled(keys::kLookingInFolders, locale.toString(qulonglong(found.load()))); };
  while (walk.wait_for(kWalkWaitMs) != std::future_status::ready) {
    if (!cancel.load() && !progress.Tick(label, 0, 0)) cancel = true;
  }
  stopped = cancel.load();
  return walk.get();
}

void FileList::AddNow() {
  const QStringList paths = std::exchange(queued_files_, {});
  adding_ = true;
  AddProgress progress(window_);
  const QLocale locale;
  // Each folder stands for the files found in it, each file then tried in turn.
  struct Candidate {
    QString path;
    QString tree_root;  // the folder it was found in; empty for a file named itself
  };
  std::vector<Candidate> candidates;
  bool any_folder = false;
  bool stopped = false;
  for (const QString& path : paths) {
    if (!QFileInfo(path).isDir()) {
      candidates.push_back({path, {}});
      continue;
    }
    any_folder = true;
    for (const std::string& file : WalkFolder(path, progress, stopped))
      candidates.push_back({QString::fromStdString(file), path});
    if (stopped) break;
  }
  std::vector<RefusedFile> refused;
  // The files the list holds, and those it held already that this add named.
  QSet<QString> in_list;
  for (int row = 0; row < list_.RowCount(); ++row) in_list.insert(same_file_key(list_.Text(row, kPathColumn)));
  QStringList listed;
  int added = 0;
  int found_videos = 0;  // of them from a folder
  int skipped = 0;       // files of a folder that are no video
  const int count = int(candidates.size());
  for (int i = 0; i < count && !stopped; ++i) {
    const auto label = [&] { return filled(keys::kAddingProgress, locale.toString(i + 1), locale.toString(count)); };
    if (!progress.Tick(label, i, count)) break;
    const Candidate& candidate = candidates[size_t(i)];
    const QString key = same_file_key(candidate.path);
    if (in_list.contains(key)) {
      const QString name = QString::fromStdString(corvane::file_name_of(candidate.path.toStdString()));
      if (!listed.contains(name)) listed << name;
      continue;
    }
    std::string refusal;
    switch (AddFile(candidate.path, candidate.tree_root, refusal)) {
      case Added::Row:
        in_list.insert(key);
        ++added;
        if (!candidate.tree_root.isEmpty()) ++found_videos;
        break;
      case Added::NotVideo: ++skipped; break;
      case Added::Refused: refused.push_back({corvane::file_name_of(candidate.path.toStdString()), refusal}); break;
    }
  }
  progress.Close();
  adding_ = false;
  if (window_.isVisible()) {
    std::string message;
    if (!refused.empty() || !listed.isEmpty()) message = refusals_message(refused, listed, added, count - skipped);
    if (any_folder) {
      message += (message.empty() ? "" : "\n") +
                 filled(keys::kFolderFoundCount, locale.toString(found_videos), locale.toString(skipped)).toStdString();
    }
    if (!message.empty()) corvane::window::show_message(message);
  }
  if (!queued_files_.isEmpty()) Add(std::exchange(queued_files_, {}));
}

void FileList::AddFromDialog() {
  const std::vector<corvane::platform::FileFilter> filters = {
      {text(keys::kFilterMediaFiles), kMediaPatterns},
      {text(keys::kFilterAllFiles), "*.*"},
  };
  const std::vector<std::string> chosen = corvane::platform::desktop_services().open_files(filters);
  QStringList paths;
  for (std::string path : chosen) {
    if constexpr (corvane::kPathSeparator == '\\') {
      // Dialog paths may carry doubled separators; a network path keeps its leading pair.
      if (!path.empty() && path.find('\\') != 0) {
        for (size_t at; (at = path.find("\\\\")) != std::string::npos;) path.erase(at, 1);
      }
    }
    paths << QString::fromStdString(path);
  }
  Add(paths);
}

void FileList::AddFolderFromDialog() {
  const std::optional<std::string> picked =
      corvane::platform::desktop_services().pick_folder(text(keys::kAddFolderPickerTitle));
  if (picked && !picked->empty()) Add({QString::fromStdString(*picked)});
}

void FileList::RemoveFirstSelected() {
  const QList<int> selected = list_.SelectedRows();
  if (selected.isEmpty()) return;
  const int row = selected.first();
  list_.RemoveRow(row);
  list_.viewport()->repaint();
  if (list_.RowCount() > 0) {
    const int next = std::min(row, list_.RowCount() - 1);
    list_.clearSelection();
    list_.setCurrentItem(list_.topLevelItem(next));
    list_.topLevelItem(next)->setSelected(true);
    list_.setFocus();
  }
}

void FileList::RemoveAll() { list_.Clear(); }

void FileList::RemoveSelectedRows() {
  const QList<int> selected = list_.SelectedRows();
  for (auto row = selected.rbegin(); row != selected.rend(); ++row) list_.RemoveRow(*row);
}

void FileList::TickSelectedRows(bool ticked) {
  for (int row : list_.SelectedRows()) list_.SetChecked(row, ticked);
}

void FileList::PlayRow(int row) {
  if (row < 0 || row >= list_.RowCount()) return;
  opens_.PlayFile(list_.Text(row, kPathColumn));
}

void FileList::OpenRowFolder(int row) {
  if (row < 0 || row >= list_.RowCount()) return;
  opens_.OpenFolderOf(list_.Text(row, kPathColumn));
}

// At a row, or at the current row when asked from the keyboard (the menu key
// asks at a point that may hold no row).
void FileList::ShowRowMenu(const QPoint& asked_at) {
  QPoint at = asked_at;
  QTreeWidgetItem* item = list_.itemAt(at);
  if (!item && list_.hasFocus() && (item = list_.currentItem())) at = list_.visualItemRect(item).center();
  if (!item) return;
  if (!item->isSelected()) {
    list_.clearSelection();
    item->setSelected(true);
  }
  list_.setCurrentItem(item, kPathColumn, QItemSelectionModel::NoUpdate);
  const int row = list_.indexOfTopLevelItem(item);
  QMenu menu(&window_);
  menu.addAction(qtext(keys::kMenuPlay), &window_, [this, row] { PlayRow(row); });
  menu.addAction(qtext(keys::kMenuOpenFolder), &window_, [this, row] { OpenRowFolder(row); });
  menu.addSeparator();
  menu.addAction(qtext(keys::kMenuTick), &window_, [this] { TickSelectedRows(true); });
  menu.addAction(qtext(keys::kMenuUntick), &window_, [this] { TickSelectedRows(false); });
  menu.addSeparator();
  menu.addAction(qtext(keys::kMenuRemove), &window_, [this] { RemoveSelectedRows(); });
  menu.exec(list_.viewport()->mapToGlobal(at));
}

std::vector<corvane::ListRow> FileList::Rows() const {
  std::vector<corvane::ListRow> rows(list_.RowCount());
  for (int r = 0; r < list_.RowCount(); ++r) {
    const QTreeWidgetItem* item = list_.topLevelItem(r);
    rows[r] = {list_.Text(r, kPathColumn).toStdString(), list_.Text(r, kDurationColumn).toStdString(),
               list_.IsChecked(r), item ? item->data(kPathColumn, kTreeRootRole).toString().toStdString() : ""};
  }
  return rows;
}
