#pragma once
// A running batch kept on disk, so that the window can offer it again after
// a crash, a kill or a power loss: the list's rows with their ticks and
// states, each input's size and time, the planned outputs and their parts,
// the window's choices and which file was being converted.
//
// Each window keeps its own state file in the user's state folder, beside a
// lock file it holds locked while it lives; a state whose lock nobody holds
// was left by a window that is gone, and only such a state is offered.
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>
#include <optional>
#include <string>

namespace corvane {

enum class SavedRowState { Waiting, Converting, Done, Failed };

// What identifies an input's content between runs.
struct SourceStamp {
  int64_t size = -1;
  int64_t mtime_ns = 0;
  bool operator==(const SourceStamp& other) const { return size == other.size && mtime_ns == other.mtime_ns; }
};

// The input's stamp; nothing when it cannot be read.
std::optional<SourceStamp> source_stamp(const std::string& path);

struct SavedRow {
  QStringList texts;  // the list's columns, the path first
  QString note;       // the row's tip (tracks left out)
  QString tree_root;  // the folder it was added with; empty for a file added itself
  bool ticked = false;
  SavedRowState state = SavedRowState::Waiting;
  QString reason;  // why its file failed
  // Rows of the batch: the input's stamp when the batch began, the planned
  // output and its resumable part. Empty for rows outside the batch.
  SourceStamp stamp;
  QString output;
  QString part;
};

struct SavedBatch {
  QVector<SavedRow> rows;
  // The window's lists and tick boxes by name: an index, a text or "1"/"0".
  QMap<QString, QString> choices;
  int current_row = -1;  // the row whose file was being converted
  int percent = 0;       // how far that file had got
};

// The state file's bytes (JSON).
QByteArray batch_state_bytes(const SavedBatch& batch);
// Nothing for bytes that are not a state of this format.
std::optional<SavedBatch> parse_batch_state(const QByteArray& bytes);

// $XDG_STATE_HOME/corvane (when absolute), else $HOME/.local/state/corvane;
// empty when neither is known.
std::string batch_state_folder();

// A state left by a window that is gone, held locked by this process so that
// no other window offers it at the same time.
class AbandonedState {
 public:
  AbandonedState(std::string stem, int lock_fd, SavedBatch batch);
  AbandonedState(AbandonedState&& other) noexcept;
  AbandonedState& operator=(AbandonedState&&) = delete;
  ~AbandonedState();

  const SavedBatch& batch() const { return batch_; }

 private:
  friend class BatchStateFile;
  std::string stem_;  // folder and name without ".state" / ".lock"
  int lock_fd_ = -1;
  SavedBatch batch_;
};

// The newest readable state in folder whose writer is gone; states of
// another format, unreadable or corrupt ones are passed over and left alone.
std::optional<AbandonedState> take_abandoned_state(const std::string& folder);

// This window's state file. The folder (made 0700) and the lock are made on
// the first write.
class BatchStateFile {
 public:
  explicit BatchStateFile(std::string folder);
  ~BatchStateFile();
  BatchStateFile(const BatchStateFile&) = delete;
  BatchStateFile& operator=(const BatchStateFile&) = delete;

  // Replaces the state atomically. False when it could not be written.
  bool Write(const SavedBatch& batch);
  // The state is gone: its file, then its lock file.
  void Remove();
  // Takes a found state over as this window's own, its lock with it.
  void Adopt(AbandonedState&& found);
  // The state file's path; empty before the first write or adoption.
  std::string Path() const;
  const std::string& Folder() const { return folder_; }

 private:
  bool Lock();

  std::string folder_;
  std::string stem_;
  int lock_fd_ = -1;
};

}  // namespace corvane
