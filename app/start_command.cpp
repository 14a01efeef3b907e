#include "app/start_command.h"

#include <algorithm>
#include <map>
#include <set>

#include "engine/input/duration_text.h"
#include "engine/output/output_names.h"
#include "engine/run/skip_done.h"

namespace corvane {
namespace {

// The nearest folder at or above path that exists; nothing when a file (or
// anything else not a folder) is in the way, which its entry finds itself.
std::optional<std::string> nearest_folder(const std::string& path, FolderAccess& access) {
  std::string at = path;
  for (;;) {
    switch (access.kind(at)) {
      case PathKind::Folder: return at;
      case PathKind::Other:
      case PathKind::TooLong: return std::nullopt;
      case PathKind::Nothing: break;
    }
    const size_t cut = at.find_last_of(kPathSeparator);
    if (cut == std::string::npos || cut == 0) return std::nullopt;
    at.resize(cut);
  }
}

}  // namespace

FolderFault folder_fault(const std::string& folder, FolderAccess& access, bool writing) {
  if (folder.empty()) return FolderFault::Empty;
  switch (access.kind(folder)) {
    case PathKind::TooLong: return FolderFault::TooLong;
    case PathKind::Nothing: return FolderFault::Missing;
    case PathKind::Other: return FolderFault::NotFolder;
    case PathKind::Folder: break;
  }
  if (writing && !access.write_test(folder)) return FolderFault::NotWritable;
  return FolderFault::None;
}

StartCheck check_start(const std::vector<ListRow>& rows, const std::string& folder, const StartTexts& texts,
                       FolderAccess& access, bool keep_tree) {
  StartCheck check;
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

  if (folder == "\\") return check;  // no message
  if (const FolderFault fault = folder_fault(folder, access); fault != FolderFault::None) {
    check.message = texts.folder_fault(fault);
    return check;
  }

  // Where each output lands as far as the disk is asked: the output folder,
  // or the nearest existing folder above a subfolder still to be made.
  std::map<std::string, std::string> landing;  // output's folder -> nearest existing
  std::set<std::string> tested{folder};
  std::map<uint64_t, std::pair<std::string, uint64_t>> volumes;  // volume -> a folder on it, bytes needed
  const uint64_t folder_volume = access.volume(folder);
  volumes[folder_volume] = {folder, 0};
  for (int i = 0; i < check.count; ++i) {
    const ListRow& row = rows[check.ticked_rows[i]];
    std::string lands = folder;
    if (keep_tree) {
      const std::string sub = entry_subfolder(row.tree_root, row.path, false);
      if (!sub.empty()) {
        const std::string target = subfolder_path(folder, sub);
        auto known = landing.find(target);
        if (known == landing.end()) {
          const std::optional<std::string> nearest = nearest_folder(target, access);
          known = landing.emplace(target, nearest.value_or(folder)).first;
          // Once each; the output folder itself has passed already.
          if (tested.insert(known->second).second && !access.write_test(known->second)) {
            check.message = texts.folder_fault(FolderFault::NotWritable);
            return check;
          }
        }
        lands = known->second;
      }
    }
    const uint64_t volume = lands == folder ? folder_volume : access.volume(lands);
    auto [place, fresh] = volumes.try_emplace(volume, lands, 0);
    place->second.second += access.file_size(row.path);
  }
  for (const auto& [volume, place] : volumes) {
    const std::optional<uint64_t> free = access.free_bytes(place.first);
    if (free && *free < place.second) {
      check.message = texts.no_space;
      return check;
    }
  }

  check.go = true;
  return check;
}

std::optional<std::vector<BatchEntry>> batch_entries(const std::vector<ListRow>& rows, const StartCheck& check,
                                                     const std::string& folder, bool keep_tree,
                                                     std::vector<BlockedRow>* blocked) {
  std::vector<BatchEntry> entries;
  std::set<std::string> taken;
  // Each subfolder is made once, before any name in it is chosen.
  std::map<std::string, FolderMade> made;
  const bool mend = keep_tree && !restricted_file_system(folder).empty();
  for (int i = 0; i < check.count; ++i) {
    const int r = check.ticked_rows[i];
    const ListRow& row = rows[r];
    const std::string sub = keep_tree ? entry_subfolder(row.tree_root, row.path, mend) : std::string();
    if (!sub.empty()) {
      auto known = made.find(sub);
      if (known == made.end()) known = made.emplace(sub, make_subfolders(folder, sub)).first;
      if (!known->second.made()) {
        if (blocked) blocked->push_back({r, known->second});
        continue;
      }
    }
    std::string output = choose_output_path(subfolder_path(folder, sub), row.path, taken);
    if (output.empty()) return std::nullopt;
    entries.push_back({row.path, std::move(output), static_cast<double>(parse_duration_ms(row.duration)) / 1000.0});
  }
  return entries;
}

void drop_blocked_rows(StartCheck& check, const std::vector<BlockedRow>& blocked) {
  std::set<int> dropped;
  for (const BlockedRow& row : blocked) dropped.insert(row.row);
  int count = 0;
  for (int i = 0; i < check.count; ++i) {
    const int32_t row = check.ticked_rows[i];
    if (dropped.count(row) == 0) check.ticked_rows[count++] = row;
  }
  std::fill(check.ticked_rows.begin() + count, check.ticked_rows.end(), -1);
  check.count = count;
}

std::vector<SkippedRow> skip_converted_rows(const std::vector<ListRow>& rows, StartCheck& check,
                                            const std::string& folder, bool keep_tree, const BatchTargets& targets) {
  std::vector<SkippedRow> skipped;
  std::set<std::string> claimed;
  const bool mend = keep_tree && !restricted_file_system(folder).empty();
  int kept = 0;
  for (int i = 0; i < check.count; ++i) {
    const int32_t r = check.ticked_rows[i];
    const ListRow& row = rows[r];
    // Its planned place: under its subfolder when the tree is kept.
    const std::string sub = keep_tree ? entry_subfolder(row.tree_root, row.path, mend) : std::string();
    const std::optional<std::string> plain = plain_output_path(subfolder_path(folder, sub), row.path);
    const double seconds = static_cast<double>(parse_duration_ms(row.duration)) / 1000.0;
    std::optional<std::string> done =
        plain ? converted_output(*plain, row.path, seconds, targets, claimed) : std::nullopt;
    if (done)
      skipped.push_back({r, std::move(*done)});
    else
      check.ticked_rows[kept++] = r;
  }
  for (int i = kept; i < check.count; ++i) check.ticked_rows[i] = -1;
  check.count = kept;
  return skipped;
}

}  // namespace corvane
