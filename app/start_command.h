#pragma once
// The Start command's rules, kept apart from the window: the checks on the
// list and the output folder, the ticked-row table, and the batch's entries
// with their unique output names.
#include <array>
#include <cstdint>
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

// What the checks ask of the file system; tests replace it.
class FolderAccess {
 public:
  virtual ~FolderAccess() = default;
  virtual bool exists(const std::string& path) = 0;
  // Creates and deletes the scratch file in folder; false when it cannot be created.
  virtual bool write_test(const std::string& folder) = 0;
  // 0 when the size cannot be read.
  virtual uint64_t file_size(const std::string& path) = 0;
  // Free bytes of the volume that holds folder; nothing when unreadable.
  virtual std::optional<uint64_t> free_bytes(const std::string& folder) = 0;
};

// The real file system.
FolderAccess& system_folder_access();

// Language texts the checks show.
struct StartTexts {
  std::string empty_list;      // TISHI qxtjsp
  std::string missing_folder;  // TISHI mlbcz
  std::string nothing_ticked;
  std::string write_test_failed;
  std::string no_space;
  std::string too_many_files;
};

struct StartCheck {
  bool go = false;
  std::optional<std::string> message;  // shown when the command stops with a message
  TickedRowTable ticked_rows{};        // filled by the walk over the rows
  int count = 0;                       // ticked rows
};

// The checks in their order: empty list, ticked rows (and the batch limit),
// the folder text, the write test, the free space. Unreadable free space does
// not block the batch.
StartCheck check_start(const std::vector<ListRow>& rows, const std::string& folder,
                       const StartTexts& texts, FolderAccess& access);

// The batch of the ticked rows, in their order: input path, duration in
// seconds and an output path in folder that is unique against existing files
// and the other entries. Nothing, with nothing to start, when a ticked file
// name has no extension.
std::optional<std::vector<BatchEntry>> batch_entries(const std::vector<ListRow>& rows, const StartCheck& check,
                                                     const std::string& folder);

}  // namespace corvane
