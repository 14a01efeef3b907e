/*
 * Turns a batch into a JSON state file and back, and decides by file locks which state belongs to
 * whom. BatchStateFile locks a fresh name on its first write and then replaces the state beside
 * that lock. take_abandoned_state goes through a folder for states whose lock can be had and hands
 * back the newest that parses, still locked. Adopt moves that lock and name into a BatchStateFile,
 * so the claim has no gap in which another window could take it. Whoever holds the descriptor
 * holds the claim; closing it gives the claim up.
 */
#include "app/batch_state_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/file_system.h"

namespace corvane {
namespace {

// Written into each state and compared on reading: a state with another program text or format
// number is refused whole.
constexpr const char* kProgram = "corvane window batch";
constexpr int kFormat = 1;
constexpr const char* kStateEnding = ".state";
constexpr const char* kLockEnding = ".lock";
// A state file of a real list (9999 rows with long paths) stays far below this.
constexpr qint64 kMostStateBytes = 64 * 1024 * 1024;

// Indexed by SavedRowState when writing and searched when reading, so the order here must match
// the enum's. The words themselves are stored on disk; changing one makes older states unreadable.
const char* const kStateNames[] = {"waiting", "converting", "done", "failed"};

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

bool is_folder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Every missing folder of path, private to the user as XDG asks.
bool make_folders(const std::string& path) {
  // An existing folder ends the recursion. For "/a/b/c" with only "/a" there, the call for "/a/b"
  // makes that folder first, then "/a/b/c" follows.
  if (path.empty() || is_folder(path)) return true;
  const auto cut = path.find_last_of('/');
  if (cut != std::string::npos && cut > 0 && !make_folders(path.substr(0, cut))) return false;
  // Another process may make the same folder between the check and mkdir, so EEXIST counts as
  // success if a folder is what stands there.
  return ::mkdir(path.c_str(), 0700) == 0 || (errno == EEXIST && is_folder(path));
}

bool ends_with(const std::string& text, const std::string& end) {
  // Strictly longer: a name that is nothing but the ending has no stem and does not match.
  return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The lock still has the name it was opened by (nobody removed it meanwhile).
bool still_named(int fd, const std::string& path) {
  // flock holds the opened file, not its name. If the name was unlinked and made anew in between,
  // two processes could each lock a different file under one name; comparing device and inode
  // rules that out.
  struct stat held {};
  struct stat named {};
  return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

// Opens and locks path without waiting; -1 when someone holds it.
int lock_file(const std::string& path) {
  // O_CLOEXEC matters for the lock: a program started from this process would otherwise inherit
  // the descriptor and keep the lock held after the window is gone.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !still_named(fd, path)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

std::optional<QByteArray> read_small_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  QByteArray bytes;
  bool whole = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kMostStateBytes;
  if (whole) {
    bytes.resize(static_cast<qsizetype>(info.st_size));
    qsizetype got = 0;
    // read may deliver less than asked, so it is repeated until the size from fstat is reached. A
    // file that shrank meanwhile ends the loop early and is given up as not whole.
    while (got < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + got, static_cast<size_t>(bytes.size() - got));
      if (n <= 0) break;
      got += n;
    }
    whole = got == bytes.size();
  }
  ::close(fd);
  if (!whole) return std::nullopt;
  return bytes;
}

int64_t mtime_of(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 0;
  return int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
}

QJsonObject row_object(const SavedRow& row) {
  QJsonObject object{{"texts", QJsonArray::fromStringList(row.texts)},
                     {"ticked", row.ticked},
                     {"state", kStateNames[static_cast<int>(row.state)]}};
  if (!row.note.isEmpty()) object["note"] = row.note;
  if (!row.tree_root.isEmpty()) object["tree_root"] = row.tree_root;
  if (!row.reason.isEmpty()) object["reason"] = row.reason;
  // A planned output marks a row of the batch. For other rows the four fields are left out, and
  // row_from then gives back the default stamp (-1, 0) and empty texts.
  if (!row.output.isEmpty()) {
    object["size"] = qint64{row.stamp.size};
    object["mtime_ns"] = qint64{row.stamp.mtime_ns};
    object["output"] = row.output;
    object["part"] = row.part;
  }
  return object;
}

std::optional<SavedRow> row_from(const QJsonValue& value) {
  if (!value.isObject()) return std::nullopt;
  const QJsonObject object = value.toObject();
  SavedRow row;
  for (const QJsonValue& text : object["texts"].toArray()) row.texts << text.toString();
  // Without a path in the first column a row means nothing, and one such row makes
  // parse_batch_state refuse the whole state.
  if (row.texts.isEmpty() || row.texts.first().isEmpty()) return std::nullopt;
  row.note = object["note"].toString();
  row.tree_root = object["tree_root"].toString();
  row.ticked = object["ticked"].toBool();
  const QString state = object["state"].toString();
  int found = -1;
  // The bound is the length of kStateNames; a new state must raise it too, or rows in that state
  // would not be read back.
  for (int s = 0; s < 4; ++s)
    if (state == kStateNames[s]) found = s;
  if (found < 0) return std::nullopt;
  row.state = static_cast<SavedRowState>(found);
  row.reason = object["reason"].toString();
  row.output = object["output"].toString();
  row.part = object["part"].toString();
  // toInteger rather than a double: nanoseconds since 1970 are around 10^18, beyond the 2^53 a
  // double holds exactly, and a rounded time would no longer equal the input's stamp.
  row.stamp = {object["size"].toInteger(-1), object["mtime_ns"].toInteger(0)};
  return row;
}

// "window-<pid>-<random>" in folder.
std::string new_stem(const std::string& folder) {
  // The process number alone can come round again after a crash, so the random part keeps a new
  // window off the name of a state left behind.
  const quint64 random = QRandomGenerator::system()->generate64();
  return platform::join_path(folder, "window-" + std::to_string(::getpid()) + "-" +
                                         QString::number(random, 16).rightJustified(16, '0').toStdString());
}

}  // namespace

std::optional<SourceStamp> source_stamp(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return SourceStamp{info.st_size, int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec};
}

QByteArray batch_state_bytes(const SavedBatch& batch) {
  QJsonArray rows;
  for (const SavedRow& row : batch.rows) rows.append(row_object(row));
  QJsonObject choices;
  for (auto choice = batch.choices.cbegin(); choice != batch.choices.cend(); ++choice)
    choices[choice.key()] = choice.value();
  const QJsonObject state{{"program", kProgram},      {"format", kFormat},  {"current_row", batch.current_row},
                          {"percent", batch.percent}, {"choices", choices}, {"rows", rows}};
  return QJsonDocument(state).toJson(QJsonDocument::Compact);
}

std::optional<SavedBatch> parse_batch_state(const QByteArray& bytes) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  const QJsonObject state = document.object();
  if (state["program"].toString() != kProgram || state["format"].toInt() != kFormat) return std::nullopt;
  SavedBatch batch;
  for (const QJsonValue& value : state["rows"].toArray()) {
    std::optional<SavedRow> row = row_from(value);
    if (!row) return std::nullopt;
    batch.rows.push_back(std::move(*row));
  }
  const QJsonObject choices = state["choices"].toObject();
  for (auto choice = choices.begin(); choice != choices.end(); ++choice)
    batch.choices.insert(choice.key(), choice.value().toString());
  batch.current_row = state["current_row"].toInt(-1);
  // An index past the end would point at no row: with 3 rows, a stored 3 becomes -1, which stands
  // for no current row.
  if (batch.current_row >= batch.rows.size()) batch.current_row = -1;
  batch.percent = state["percent"].toInt();
  return batch;
}

std::string batch_state_folder() {
  std::string base = environment("XDG_STATE_HOME");
  if (base.empty() || base[0] != '/') {
    const std::string home = environment("HOME");
    if (home.empty()) return {};
    base = platform::join_path(platform::join_path(home, ".local"), "state");
  }
  return platform::join_path(base, "corvane");
}

AbandonedState::AbandonedState(std::string stem, int lock_fd, SavedBatch batch)
    : stem_(std::move(stem)), lock_fd_(lock_fd), batch_(std::move(batch)) {}

// The moved-from object is left with -1, so its destructor does not close the descriptor the new
// one now owns.
AbandonedState::AbandonedState(AbandonedState&& other) noexcept
    : stem_(std::move(other.stem_)), lock_fd_(std::exchange(other.lock_fd_, -1)), batch_(std::move(other.batch_)) {}

AbandonedState::~AbandonedState() {
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

std::optional<AbandonedState> take_abandoned_state(const std::string& folder) {
  if (folder.empty()) return std::nullopt;
  std::vector<std::string> stems;
  std::vector<std::string> locks;
  if (DIR* listing = ::opendir(folder.c_str())) {
    while (const dirent* item = ::readdir(listing)) {
      const std::string name = item->d_name;
      if (name[0] == '.') continue;
      if (ends_with(name, kStateEnding))
        stems.push_back(platform::join_path(folder, name.substr(0, name.size() - std::string(kStateEnding).size())));
      if (ends_with(name, kLockEnding)) locks.push_back(platform::join_path(folder, name));
    }
    ::closedir(listing);
  }
  // The lock of a window killed without a state goes.
  for (const std::string& lock : locks) {
    const std::string stem = lock.substr(0, lock.size() - std::string(kLockEnding).size());
    // A cheap look first; the test is repeated under the lock below, because a window may have
    // written its state between the two.
    if (platform::file_exists(stem + kStateEnding)) continue;
    const int fd = ::open(lock.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && still_named(fd, lock) && !platform::file_exists(stem + kStateEnding))
      ::unlink(lock.c_str());
    ::close(fd);
  }
  std::optional<AbandonedState> newest;
  int64_t newest_time = 0;
  for (const std::string& stem : stems) {
    const std::string state_path = stem + kStateEnding;
    const int64_t written = mtime_of(state_path);
    // Skipped before locking, so an older state is not even held briefly. With times 10, 30, 20 in
    // listing order, the first is taken, the second replaces it and the third is passed over.
    if (newest && written <= newest_time) continue;
    // Locked: its window is alive (or another window is offering it now).
    const int fd = lock_file(stem + kLockEnding);
    if (fd < 0) continue;
    const std::optional<QByteArray> bytes = read_small_file(state_path);
    std::optional<SavedBatch> batch = bytes ? parse_batch_state(*bytes) : std::nullopt;
    if (!batch) {
      ::close(fd);
      continue;
    }
    // Destroying the earlier find closes its lock, which leaves that state free for another window
    // to offer.
    newest.reset();
    newest.emplace(stem, fd, std::move(*batch));
    newest_time = written;
  }
  return newest;
}

BatchStateFile::BatchStateFile(std::string folder) : folder_(std::move(folder)) {}

BatchStateFile::~BatchStateFile() {
  if (lock_fd_ < 0) return;
  // A window without a state leaves no lock behind.
  if (!platform::file_exists(stem_ + kStateEnding)) ::unlink((stem_ + kLockEnding).c_str());
  ::close(lock_fd_);
}

bool BatchStateFile::Lock() {
  // The lock and its stem last until Remove, so repeated writes replace one and the same file.
  if (lock_fd_ >= 0) return true;
  if (folder_.empty() || !make_folders(folder_)) return false;
  // A sweep by another window may take a lock file in the instant before it
  // is locked; a new name then.
  for (int attempt = 0; attempt < 3 && lock_fd_ < 0; ++attempt) {
    stem_ = new_stem(folder_);
    lock_fd_ = lock_file(stem_ + kLockEnding);
  }
  return lock_fd_ >= 0;
}

bool BatchStateFile::Write(const SavedBatch& batch) {
  if (!Lock()) return false;
  const QByteArray bytes = batch_state_bytes(batch);
  return platform::write_file_atomically(stem_ + kStateEnding, bytes.toStdString(), 0600);
}

void BatchStateFile::Remove() {
  // Without the lock stem_ may be empty or a name that was not won, so nothing is unlinked. After
  // a removal the next Write locks a new stem.
  if (lock_fd_ < 0) return;
  // The state first: a lock without a state is never offered.
  ::unlink((stem_ + kStateEnding).c_str());
  ::unlink((stem_ + kLockEnding).c_str());
  ::close(std::exchange(lock_fd_, -1));
}

void BatchStateFile::Adopt(AbandonedState&& found) {
  // Must come before stem_ is overwritten, or this window's earlier state and lock files would
  // stay behind with nobody knowing their name.
  Remove();
  stem_ = std::move(found.stem_);
  // Taking the descriptor out of found keeps its destructor from closing it, so the lock is held
  // without a break.
  lock_fd_ = std::exchange(found.lock_fd_, -1);
}

std::string BatchStateFile::Path() const { return lock_fd_ >= 0 ? stem_ + kStateEnding : std::string(); }

}  // namespace corvane
