/*
 * Keeps a running batch on disk so that a broken-off one can be taken up again. OfferRestore asks
 * about a state left behind and either refills the list and the window's choices, noting
 * unfinished files in restored_, or removes their parts and the state. The next batch draws on
 * restored_: PlanEntries gives the interrupted file its former output name before the job is
 * loaded, BatchLoaded decides which part is continued, and Follow then writes a snapshot at each
 * change. Keep writes once more, while Forget and a closing window that keeps nothing remove parts
 * and state.
 */
#include "app/batch_state_keeper.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QMessageBox>
#include <QTreeWidgetItem>
#include <QWidget>
#include <algorithm>
#include <cstdio>

#include "app/file_list.h"
#include "app/window_texts.h"
#include "controls/check_list_ctrl.h"
#include "engine/output/output_claim.h"
#include "engine/output/output_names.h"
#include "engine/output/part_file.h"
#include "presets/text_keys.h"

namespace keys = corvane::presets::text_keys;
using corvane::SavedBatch;
using corvane::SavedRow;
using corvane::SavedRowState;
using corvane::window::qtext;

namespace {

// The choices are the window's own lists and tick boxes, named.
template <typename Control>
QList<Control*> choice_controls(QWidget& window) {
  QList<Control*> found;
  for (Control* control : window.findChildren<Control*>(QString(), Qt::FindDirectChildrenOnly))
    if (!control->objectName().isEmpty()) found << control;
  return found;
}

// Editable boxes are kept by their text, since it may match no entry, the others by index and tick
// boxes as 1 or 0. All share one map, so a name may occur only once among them.
QMap<QString, QString> window_choices(QWidget& window) {
  QMap<QString, QString> choices;
  for (QComboBox* box : choice_controls<QComboBox>(window))
    choices.insert(box->objectName(), box->isEditable() ? box->currentText() : QString::number(box->currentIndex()));
  for (QCheckBox* box : choice_controls<QCheckBox>(window))
    choices.insert(box->objectName(), box->isChecked() ? "1" : "0");
  return choices;
}

void set_window_choices(QWidget& window, const QMap<QString, QString>& choices) {
  for (QComboBox* box : choice_controls<QComboBox>(window)) {
    const auto choice = choices.find(box->objectName());
    if (choice == choices.end()) continue;
    if (box->isEditable()) {
      box->setEditText(*choice);
      continue;
    }
    bool number = false;
    const int index = choice->toInt(&number);
    // toInt gives 0 for text that is no number, which would pick the first entry, hence the flag.
    // -1 means nothing chosen and is let through; a saved 7 for a box of five entries leaves the
    // box as it is.
    if (number && index >= -1 && index < box->count()) box->setCurrentIndex(index);
  }
  for (QCheckBox* box : choice_controls<QCheckBox>(window)) {
    const auto choice = choices.find(box->objectName());
    if (choice != choices.end()) box->setChecked(*choice == "1");
  }
}

std::string part_of(const QString& output, const QString& input) {
  return corvane::resumable_part_path(output.toStdString(), input.toStdString());
}

// Only a part of this user's, of the parts' name, that no live process is
// writing (it holds it locked) is ever removed.
void remove_part(const std::string& part) {
  if (part.empty() || corvane::file_name_of(part).rfind(".corvane-resume-", 0) != 0) return;
  // O_NOFOLLOW refuses a symbolic link in the part's place, and O_NONBLOCK keeps open from hanging
  // on a pipe of that name.
  const int fd = ::open(part.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat info {};
  // The checks are made on the open file. The lock is tried without waiting, fails while a writer
  // holds it, and is held through the removal, since close gives it back only afterwards.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
      ::flock(fd, LOCK_EX | LOCK_NB) == 0)
    corvane::remove_temp_output(part);
  ::close(fd);
}

bool unfinished(SavedRowState state) { return state != SavedRowState::Done; }

}  // namespace

BatchStateKeeper::BatchStateKeeper(QWidget& window, CCheckListCtrl& list, std::string folder)
    : window_(window), list_(list), file_(std::move(folder)) {}

BatchStateKeeper::~BatchStateKeeper() = default;

void BatchStateKeeper::OfferRestore() {
  std::optional<corvane::AbandonedState> found = corvane::take_abandoned_state(file_.Folder());
  if (!found) return;
  int done = 0;
  int total = 0;
  for (const SavedRow& row : found->batch().rows) {
    // A row without an output was not in the batch. With five rows, two of them without one, and
    // one of the rest done, the question says 1 of 3.
    if (row.output.isEmpty()) continue;
    ++total;
    done += row.state == SavedRowState::Done ? 1 : 0;
  }
  QMessageBox question(QMessageBox::Question, window_.windowTitle(),
                       corvane::window::filled(keys::kRestoreQuestion, QString::number(done), QString::number(total)),
                       QMessageBox::Yes | QMessageBox::No, &window_);
  question.setDefaultButton(QMessageBox::Yes);
  const int answer = question.exec();
  // Neither yes nor no (the box closed by a stop signal): asked again next time.
  if (answer != QMessageBox::Yes && answer != QMessageBox::No) return;
  const SavedBatch batch = found->batch();
  file_.Adopt(std::move(*found));
  if (answer == QMessageBox::Yes) {
    Restore(batch);
    return;
  }
  // The parts go before the state, which is what names them: cut short in between, the rest can
  // still be found from it.
  for (const SavedRow& row : batch.rows)
    if (!row.output.isEmpty() && unfinished(row.state)) remove_part(part_of(row.output, row.texts.first()));
  file_.Remove();
}

void BatchStateKeeper::Restore(const SavedBatch& batch) {
  restored_.clear();
  for (int r = 0; r < batch.rows.size(); ++r) {
    const SavedRow& saved = batch.rows[r];
    const QString& path = saved.texts.first();
    SavedRowState state = saved.state;
    bool ticked = saved.ticked;
    QString reason = saved.reason;
    if (state != SavedRowState::Done && !corvane::source_stamp(path.toStdString())) {
      state = SavedRowState::Failed;
      reason = qtext(keys::kRefusedMissing);
      ticked = false;
    }
    QStringList texts = saved.texts;
    while (texts.size() < CCheckListCtrl::kColumnCount) texts << QString();
    switch (state) {
      case SavedRowState::Done:
        texts[FileList::kStatusColumn] = qtext(keys::kStatusDone);
        ticked = false;
        break;
      case SavedRowState::Failed: texts[FileList::kStatusColumn] = qtext(keys::kStatusFailed); break;
      case SavedRowState::Converting: ticked = true; [[fallthrough]];
      case SavedRowState::Waiting: texts[FileList::kStatusColumn] = qtext(keys::kStatusAdded); break;
    }
    const int row = list_.InsertRow(list_.RowCount(), texts.mid(0, CCheckListCtrl::kColumnCount), ticked);
    if (QTreeWidgetItem* item = list_.topLevelItem(row)) {
      for (int column = 0; column < CCheckListCtrl::kColumnCount; ++column) {
        if (column != FileList::kStatusColumn && !saved.note.isEmpty()) item->setToolTip(column, saved.note);
      }
      if (state == SavedRowState::Failed) item->setToolTip(FileList::kStatusColumn, reason);
      // Its output keeps its place under the tree it was added with.
      if (!saved.tree_root.isEmpty()) item->setData(FileList::kPathColumn, FileList::kTreeRootRole, saved.tree_root);
    }
    // saved.state is tested, not the state changed above: a file whose source has gone keeps its
    // entry in restored_, so its part can still be removed later.
    if (!saved.output.isEmpty() && unfinished(saved.state))
      restored_.insert(path, {saved.output, saved.stamp, r == batch.current_row});
  }
  set_window_choices(window_, batch.choices);
}

void BatchStateKeeper::PlanEntries(std::vector<corvane::BatchEntry>& entries) const {
  for (corvane::BatchEntry& entry : entries) {
    const auto restored = restored_.find(QString::fromStdString(entry.input_path));
    // Only the interrupted file can have its part continued, and a part's path follows from output
    // and input together. If it was to become a-1.ogg and the new plan says a.ogg in the same
    // folder, a-1.ogg is put back, unless such a file exists or another entry has taken the name.
    if (restored == restored_.end() || !restored->interrupted) continue;
    const std::string planned = restored->output.toStdString();
    if (planned == entry.output_path || corvane::path_exists(planned) ||
        corvane::folder_of(planned) != corvane::folder_of(entry.output_path))
      continue;
    const bool taken = std::any_of(entries.begin(), entries.end(),
                                   [&](const corvane::BatchEntry& other) { return other.output_path == planned; });
    if (!taken) entry.output_path = planned;
  }
}

// The job's paths must be filled by now, and the worker not yet started, since part_paths and
// continue_part are set below. The copies let later calls find each entry's row, input and output
// by its index in the job.
void BatchStateKeeper::BatchLoaded(corvane::JobRecord& job, const corvane::TickedRowTable& ticked_rows) {
  const int count = job.file_count;
  entry_rows_.assign(ticked_rows.begin(), ticked_rows.begin() + count);
  inputs_.assign(job.input_paths.begin(), job.input_paths.begin() + count);
  outputs_.assign(job.output_paths.begin(), job.output_paths.begin() + count);
  stamps_.clear();
  std::vector<std::string> parts;
  for (int i = 0; i < count; ++i) {
    stamps_.push_back(corvane::source_stamp(inputs_[i]).value_or(corvane::SourceStamp{}));
    job.part_paths[i] = corvane::resumable_part_path(outputs_[i], inputs_[i]);
    parts.push_back(job.part_paths[i]);
    const auto restored = restored_.find(QString::fromStdString(inputs_[i]));
    // Continuing needs the same part path, a source unchanged since the stamp and a part still
    // there; otherwise the start of one file could be joined to the rest of another.
    job.continue_part[i] = restored != restored_.end() && restored->interrupted &&
                           part_of(restored->output, restored.key()) == job.part_paths[i] &&
                           restored->stamp == stamps_[i] && corvane::path_exists(job.part_paths[i]);
  }
  // What this batch does not take over of a restored one is gone with it.
  RemoveRestoredParts(parts);
  restored_.clear();
  written_statuses_.clear();
  written_current_ = -2;
  Follow(job);
}

void BatchStateKeeper::Follow(const corvane::JobRecord& job) {
  if (entry_rows_.empty()) return;
  const int current = job.current_file.load(std::memory_order_acquire);
  std::vector<int8_t> statuses(entry_rows_.size());
  for (size_t e = 0; e < statuses.size(); ++e) statuses[e] = job.file_status[e].load(std::memory_order_acquire);
  // Percentage alone causes no write, so calling this often costs little; the saved percent is
  // that of the last change.
  if (current == written_current_ && statuses == written_statuses_) return;
  written_current_ = current;
  written_statuses_ = std::move(statuses);
  Write(job);
}

void BatchStateKeeper::Write(const corvane::JobRecord& job) {
  if (file_.Write(Snapshot(job)) || failure_told_) return;
  failure_told_ = true;
  std::fprintf(stderr, "corvane: the batch's state cannot be kept in %s\n", file_.Folder().c_str());
}

SavedBatch BatchStateKeeper::Snapshot(const corvane::JobRecord& job) const {
  const int current = job.current_file.load(std::memory_order_acquire);
  // entry_rows_ turned round: entries at rows 0 and 3 of a four-row list give {0, -1, -1, 1}. -1
  // is a row outside the batch, and rows beyond the list's end are skipped.
  std::vector<int> row_entry(list_.RowCount(), -1);
  for (size_t e = 0; e < entry_rows_.size(); ++e) {
    if (entry_rows_[e] >= 0 && entry_rows_[e] < list_.RowCount()) row_entry[entry_rows_[e]] = static_cast<int>(e);
  }
  SavedBatch batch;
  batch.choices = window_choices(window_);
  for (int r = 0; r < list_.RowCount(); ++r) {
    SavedRow row;
    for (int column = 0; column < CCheckListCtrl::kColumnCount; ++column) row.texts << list_.Text(r, column);
    const QTreeWidgetItem* item = list_.topLevelItem(r);
    row.note = item->toolTip(FileList::kPathColumn);
    row.tree_root = item->data(FileList::kPathColumn, FileList::kTreeRootRole).toString();
    row.ticked = list_.IsChecked(r);
    const QString status = list_.Text(r, FileList::kStatusColumn);
    row.reason = item->toolTip(FileList::kStatusColumn);
    const int e = row_entry[r];
    if (e >= 0) {
      row.stamp = stamps_[e];
      row.output = QString::fromStdString(outputs_[e]);
      row.part = QString::fromStdString(corvane::resumable_part_path(outputs_[e], inputs_[e]));
      switch (job.file_status[e].load(std::memory_order_acquire)) {
        case corvane::kFileDone: row.state = SavedRowState::Done; break;
        case corvane::kFileFailed:
          row.state = SavedRowState::Failed;
          // The reason is read only after the acquire load has shown Failed, so the worker must
          // store it before the status.
          if (row.reason.isEmpty()) row.reason = QString::fromStdString(job.failure_reasons[e]);
          break;
        default: row.state = e == current ? SavedRowState::Converting : SavedRowState::Waiting;
      }
      if (row.state == SavedRowState::Converting) {
        batch.current_row = r;
        batch.percent = std::max(0, job.percent.load(std::memory_order_relaxed));
      }
    } else if (status == qtext(keys::kStatusDone)) {
      row.state = SavedRowState::Done;
    } else if (status == qtext(keys::kStatusFailed)) {
      row.state = SavedRowState::Failed;
    }
    // The status column's tip also serves skipped rows, so it counts as a reason only for failed
    // ones.
    if (row.state != SavedRowState::Failed) row.reason.clear();
    batch.rows.push_back(std::move(row));
  }
  return batch;
}

void BatchStateKeeper::Keep(const corvane::JobRecord& job) {
  if (entry_rows_.empty()) return;
  // -2 is no file's index, so Follow finds a change and writes even when no status has moved.
  written_current_ = -2;
  Follow(job);
}

void BatchStateKeeper::Forget(const corvane::JobRecord& job) {
  if (entry_rows_.empty()) return;
  for (size_t e = 0; e < entry_rows_.size(); ++e) {
    if (job.file_status[e].load(std::memory_order_acquire) != corvane::kFileDone)
      remove_part(corvane::resumable_part_path(outputs_[e], inputs_[e]));
  }
  // With no entries left, a later Follow returns at once and cannot write the state back after its
  // removal.
  entry_rows_.clear();
  file_.Remove();
}

void BatchStateKeeper::WindowClosing(bool keep) {
  if (keep) return;
  RemoveRestoredParts();
  restored_.clear();
  file_.Remove();
}

// Called without a list, it tries to remove the part of every file in restored_; remove_part still
// spares one that is held locked.
void BatchStateKeeper::RemoveRestoredParts(const std::vector<std::string>& keep) {
  for (auto restored = restored_.cbegin(); restored != restored_.cend(); ++restored) {
    const std::string part = part_of(restored->output, restored.key());
    if (std::find(keep.begin(), keep.end(), part) == keep.end()) remove_part(part);
  }
}
