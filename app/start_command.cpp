/*
 * Turns the ticked rows of the list into a batch in up to three steps that share one StartCheck.
 * check_start fills its table with row indexes, skip_converted_rows may take some out, and
 * batch_entries builds the entries from what is left. The table stores indexes, so all three need
 * the same, unchanged rows.
 */
#include "app/start_command.h"

#include <set>

#include "engine/input/duration_text.h"
#include "engine/output/output_names.h"
#include "engine/run/skip_done.h"

namespace corvane {

FolderFault folder_fault(const std::string& folder, FolderAccess& access, bool writing) {
  if (folder.empty()) return FolderFault::Empty;
  switch (access.kind(folder)) {
    case PathKind::TooLong: return FolderFault::TooLong;
    case PathKind::Nothing: return FolderFault::Missing;
    case PathKind::Other: return FolderFault::NotFolder;
    case PathKind::Folder: break;
  }
  // Last, because it creates a file and needs an existing folder.
  if (writing && !access.write_test(folder)) return FolderFault::NotWritable;
  return FolderFault::None;
}

StartCheck check_start(const std::vector<ListRow>& rows, const std::string& folder,
                       const StartTexts& texts, FolderAccess& access) {
  StartCheck check;
  // Zero is a valid row, so free slots need -1.
  check.ticked_rows.fill(-1);
  if (rows.empty()) {
    check.message = texts.empty_list;
    return check;
  }

  // Count first: the table has room for kMaxJobFiles entries only.
  int ticked = 0;
  for (const ListRow& row : rows) ticked += row.ticked ? 1 : 0;
  if (ticked == 0) {
    check.message = texts.nothing_ticked;
    return check;
  }
  if (ticked > kMaxJobFiles) {
    check.message = texts.too_many_files;
    return check;
  }
  for (size_t r = 0; r < rows.size(); ++r) {
    if (rows[r].ticked) check.ticked_rows[check.count++] = static_cast<int32_t>(r);
  }

  // The caller gets go false and an empty message, so it stops silently.
  if (folder == "\\") return check;  // no message
  if (const FolderFault fault = folder_fault(folder, access); fault != FolderFault::None) {
    check.message = texts.folder_fault(fault);
    return check;
  }

  // The input sizes stand in for the output's. Inputs of 300 and 500 bytes need 800: exactly 800
  // free passes, 799 doesn't. An unreadable size adds 0.
  uint64_t needed = 0;
  for (int i = 0; i < check.count; ++i) needed += access.file_size(rows[check.ticked_rows[i]].path);
  const std::optional<uint64_t> free = access.free_bytes(folder);
  if (free && *free < needed) {
    check.message = texts.no_space;
    return check;
  }

  check.go = true;
  return check;
}

std::optional<std::vector<BatchEntry>> batch_entries(const std::vector<ListRow>& rows, const StartCheck& check,
                                                     const std::string& folder) {
  std::vector<BatchEntry> entries;
  std::set<std::string> taken;
  for (int i = 0; i < check.count; ++i) {
    const ListRow& row = rows[check.ticked_rows[i]];
    std::string output = choose_output_path(folder, row.path, taken);
    // One row without an output path drops the whole batch, including the entries already built.
    if (output.empty()) return std::nullopt;
    entries.push_back({row.path, std::move(output), static_cast<double>(parse_duration_ms(row.duration)) / 1000.0});
  }
  return entries;
}

std::vector<SkippedRow> skip_converted_rows(const std::vector<ListRow>& rows, StartCheck& check,
                                            const std::string& folder, const BatchTargets& targets) {
  std::vector<SkippedRow> skipped;
  std::set<std::string> claimed;
  // Compacts in place: kept never passes i, so no unread slot is overwritten. From {1, 3, 4} with
  // row 3 converted, the table becomes {1, 4, -1} and count 2.
  int kept = 0;
  for (int i = 0; i < check.count; ++i) {
    const int32_t r = check.ticked_rows[i];
    const ListRow& row = rows[r];
    const std::optional<std::string> plain = plain_output_path(folder, row.path);
    const double seconds = static_cast<double>(parse_duration_ms(row.duration)) / 1000.0;
    std::optional<std::string> done =
        plain ? converted_output(*plain, row.path, seconds, targets, claimed) : std::nullopt;
    if (done)
      skipped.push_back({r, std::move(*done)});
    else
      check.ticked_rows[kept++] = r;
  }
  // Needs the old count, so it runs before count is lowered. If every row was skipped, count ends
  // at 0 while go stays true.
  for (int i = kept; i < check.count; ++i) check.ticked_rows[i] = -1;
  check.count = kept;
  return skipped;
}

}  // namespace corvane
