#pragma once
// The Start command's rules, kept apart from the window: the checks on the
// list and the output folder, the ticked-row table, and the batch's entries
// with their unique output names.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/run/batch.h"
#include "engine/run/job_record.h"

namespace corvane {

// What the command reads from one list row.
struct ListRow {
  std::string path;      // column 0
  std::string duration;  // column 2, HH:MM:SS.mmm
  bool ticked = false;
};

// Job entry -> list row; free slots hold -1.
using TickedRowTable = std::array<int32_t, kMaxJobFiles>;

// What a path names, as far as the folder checks need to know.
enum class PathKind {
  Nothing,  // no file or folder of that name (or a part of the path is no folder)
  Folder,
  Other,    // a file or anything else that is not a folder
  TooLong,  // longer than the system takes: nothing can be made there
};

// Why the output folder cannot take a batch's files.
enum class FolderFault { None, Empty, TooLong, Missing, NotFolder, NotWritable };

// The most bytes a path may have on this system (its terminating zero left out).
inline constexpr int kMaxPathBytes = 4095;

// What the checks ask of the file system; tests replace it.
class FolderAccess {
 public:
  virtual ~FolderAccess() = default;
  virtual PathKind kind(const std::string& path) = 0;
  // Creates and deletes the scratch file in folder; false when it cannot be created.
  virtual bool write_test(const std::string& folder) = 0;
  // 0 when the size cannot be read.
  virtual uint64_t file_size(const std::string& path) = 0;
  // Free bytes of the volume that holds folder; nothing when unreadable.
  virtual std::optional<uint64_t> free_bytes(const std::string& folder) = 0;
};

// The real file system.
FolderAccess& system_folder_access();

// The output folder's first fault: an empty text, a path the system cannot
// take, nothing of that name, not a folder, and (when writing is asked) a
// folder that takes no new file.
FolderFault folder_fault(const std::string& folder, FolderAccess& access, bool writing = true);

// Language texts the checks show.
struct StartTexts {
  std::string empty_list;  // TISHI qxtjsp
  std::string nothing_ticked;
  std::string no_space;
  std::string too_many_files;
  // The words for a folder fault.
  std::function<std::string(FolderFault)> folder_fault;
};

struct StartCheck {
  bool go = false;
  std::optional<std::string> message;  // shown when the command stops with a message
  TickedRowTable ticked_rows{};        // filled by the walk over the rows
  int count = 0;                       // ticked rows
};

// The checks in their order: empty list, ticked rows (and the batch limit),
// the folder (its faults in their order), the free space. Unreadable free space does
// not block the batch.
StartCheck check_start(const std::vector<ListRow>& rows, const std::string& folder,
                       const StartTexts& texts, FolderAccess& access);

// The batch of the ticked rows, in their order: input path, duration in
// seconds and an output path in folder that is unique against existing files
// and the other entries. Nothing, with nothing to start, when a ticked file
// name has no extension.
std::optional<std::vector<BatchEntry>> batch_entries(const std::vector<ListRow>& rows, const StartCheck& check,
                                                     const std::string& folder);

// A ticked row left out as converted by an earlier run, and the output that holds it.
struct SkippedRow {
  int32_t row = -1;
  std::string output;
};

// "Skip files already converted": takes out of check's table (and count) the
// ticked rows whose output at the planned place in folder holds their file
// converted to targets (engine/run/skip_done.h); the rows left keep their
// order. Run before batch_entries.
std::vector<SkippedRow> skip_converted_rows(const std::vector<ListRow>& rows, StartCheck& check,
                                            const std::string& folder, const BatchTargets& targets);

}  // namespace corvane
