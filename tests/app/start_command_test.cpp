/*
 * Drives the step between the file list and a conversion, from the checks on the ticked rows and
 * the output folder to the filling of the job record. check_start puts its questions about the
 * disk through a FolderAccess, so the two fakes below can answer for any folder state and note
 * what was asked. Its StartCheck then tells batch_entries which rows to name outputs for, and
 * load_batch copies those entries and the targets into a JobRecord. The folder_fault test alone
 * goes through the real file system, within a scratch folder.
 */
#include "app/start_command.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include "engine/output/output_names.h"
#include "support/scratch_folder.h"

namespace corvane {
namespace {

// A file system whose answers each case sets.
class FakeAccess : public FolderAccess {
 public:
  // The defaults describe a folder that passes each check, so a test sets only the answer it wants
  // to spoil.
  PathKind folder_kind = PathKind::Folder;
  bool writable = true;
  std::optional<uint64_t> free = uint64_t{1} << 40;
  std::map<std::string, uint64_t> sizes;
  std::vector<std::string> asked;  // order of the questions

  PathKind kind(const std::string&) override {
    asked.push_back("kind");
    return folder_kind;
  }
  bool write_test(const std::string&) override {
    asked.push_back("write");
    return writable;
  }
  // Not noted in asked, so the expected order of questions does not depend on how many files are
  // sized. A path without an entry counts as 0 bytes.
  uint64_t file_size(const std::string& path) override {
    auto it = sizes.find(path);
    return it == sizes.end() ? 0 : it->second;
  }
  std::optional<uint64_t> free_bytes(const std::string&) override {
    asked.push_back("free");
    return free;
  }
};

// Gives each fault a text of its own, so that an expected message also proves which fault was
// found. There is no default label, which lets the compiler warn when a new fault has no text
// here.
std::string fault_name(FolderFault fault) {
  switch (fault) {
    case FolderFault::Empty: return "choose a folder";
    case FolderFault::TooLong: return "too long";
    case FolderFault::Missing: return "no folder";
    case FolderFault::NotFolder: return "not a folder";
    case FolderFault::NotWritable: return "no write access";
    case FolderFault::None: break;
  }
  return "none";
}

const StartTexts kTexts{"empty list", "nothing ticked", "no space", "too many", fault_name};

// Numbers the paths from 0, so {true, false} gives /v/clip0.avi ticked and /v/clip1.avi not. The
// paths must differ because FakeAccess looks sizes up by path.
std::vector<ListRow> rows_ticked(std::initializer_list<bool> ticks) {
  std::vector<ListRow> rows;
  int i = 0;
  for (bool t : ticks) rows.push_back({"/v/clip" + std::to_string(i++) + ".avi", "00:00:01.000", t});
  return rows;
}

struct CheckCase {
  const char* name;
  std::vector<ListRow> rows;
  std::string folder;
  PathKind folder_kind;
  bool writable;
  std::optional<uint64_t> free;
  bool go;
  // Nothing here together with go false is a refusal without a message, as in the backslash case.
  std::optional<std::string> message;
  // Matched to rows by index, so unticked rows need a size too.
  std::vector<uint64_t> sizes = {};  // of the rows' files; 100 each when empty
};

TEST(StartChecks, RunInOrderWithTheirMessages) {
  constexpr PathKind Folder = PathKind::Folder, Nothing = PathKind::Nothing, Other = PathKind::Other,
                     TooLong = PathKind::TooLong;
  // Most refused cases would fail the later checks as well: "nothing ticked" also has no folder,
  // no write access and no space. Only the message of the first failed check may come back, which
  // pins the order. Two ticked files of 100 bytes need 200: 150 is refused and exactly 200 passes.
  // Free space that cannot be read does not hold the start back.
  const std::vector<CheckCase> cases = {
      {"empty list", {}, "/out", Folder, true, 100, false, "empty list"},
      {"nothing ticked", rows_ticked({false, false}), "/out", Nothing, false, 0, false, "nothing ticked"},
      {"backslash folder", rows_ticked({true}), "\\", Nothing, false, 0, false, std::nullopt},
      {"empty folder text", rows_ticked({true}), "", Nothing, false, 0, false, "choose a folder"},
      {"missing folder", rows_ticked({true}), "/nowhere", Nothing, false, 0, false, "no folder"},
      {"a file, not a folder", rows_ticked({true}), "/v/a.avi", Other, true, 0, false, "not a folder"},
      {"longer than the system takes", rows_ticked({true}), "/deep", TooLong, true, 0, false, "too long"},
      {"no write access", rows_ticked({true}), "/out", Folder, false, 0, false, "no write access"},
      {"too little space", rows_ticked({true, true}), "/out", Folder, true, 150, false, "no space"},
      {"space exactly enough", rows_ticked({true, true}), "/out", Folder, true, 200, true, std::nullopt},
      {"free space unreadable", rows_ticked({true}), "/out", Folder, true, std::nullopt, true, std::nullopt},
      // Only the ticked files count: 40 + 60.
      {"space for the ticked files", rows_ticked({true, false, true}), "/out", Folder, true, 100, true, std::nullopt,
       {40, 1000, 60}},
      {"space short of the ticked files", rows_ticked({true, false, true}), "/out", Folder, true, 99, false,
       "no space", {40, 1000, 60}},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeAccess access;
    access.folder_kind = c.folder_kind;
    access.writable = c.writable;
    access.free = c.free;
    for (size_t r = 0; r < c.rows.size(); ++r) access.sizes[c.rows[r].path] = c.sizes.empty() ? 100 : c.sizes[r];
    const StartCheck check = check_start(c.rows, c.folder, kTexts, access);
    EXPECT_EQ(check.go, c.go);
    EXPECT_EQ(check.message, c.message);
  }
}

TEST(StartChecks, FolderIsCheckedBeforeWritingAndSpace) {
  FakeAccess access;
  check_start(rows_ticked({true}), "/out", kTexts, access);
  // The write test must not run before the folder is known to exist, and space is asked for last.
  EXPECT_EQ(access.asked, (std::vector<std::string>{"kind", "write", "free"}));
}

TEST(StartChecks, TickedRowTableHoldsTickedRowsInOrder) {
  FakeAccess access;
  const StartCheck check = check_start(rows_ticked({false, true, true}), "/out", kTexts, access);
  ASSERT_TRUE(check.go);
  EXPECT_EQ(check.count, 2);
  // The table holds indexes into the whole list: with ticks {false, true, true}, slot 0 holds row
  // 1 and slot 1 holds row 2.
  EXPECT_EQ(check.ticked_rows[0], 1);
  EXPECT_EQ(check.ticked_rows[1], 2);
  // Slots past count must hold -1. ASSERT stops at the first wrong slot instead of reporting each
  // one up to the limit.
  for (int i = 2; i < kMaxJobFiles; ++i) ASSERT_EQ(check.ticked_rows[i], -1) << i;
}

// A file system of a few folders on two volumes, for the subfolders a kept
// tree makes.
class TreeAccess : public FolderAccess {
 public:
  std::map<std::string, uint64_t> folders;  // existing folder -> its volume
  std::map<uint64_t, uint64_t> free;        // volume -> free bytes
  std::set<std::string> unwritable;
  std::vector<std::string> tested;

  // Only the listed folders exist, so /out/2019/June is Nothing and the search for an existing
  // folder has to climb to /out/2019.
  PathKind kind(const std::string& path) override { return folders.count(path) ? PathKind::Folder : PathKind::Nothing; }
  bool write_test(const std::string& folder) override {
    tested.push_back(folder);
    return unwritable.count(folder) == 0;
  }
  uint64_t file_size(const std::string&) override { return 100; }
  // at() throws for a folder that is not listed, so asking for the space of a subfolder still to
  // be made fails the test.
  std::optional<uint64_t> free_bytes(const std::string& folder) override { return free[folders.at(folder)]; }
  uint64_t volume(const std::string& folder) override { return folders.at(folder); }
};

// With the tree kept, the nearest existing folder above each subfolder still
// to be made takes the write test once, and each volume's free space is held
// against the files that go to it.
TEST(StartChecks, AKeptTreeIsCheckedWhereItsSubfoldersWillBe) {
  struct Case {
    const char* name;
    bool keep_tree;
    std::set<std::string> unwritable;
    uint64_t free_out, free_2019;
    std::optional<std::string> message;
    std::vector<std::string> tested;
  };
  // At 100 bytes a file, the kept tree sends a.avi and b.avi to volume 2 and c.avi and d.avi to
  // volume 1, 200 bytes each. With 199 free on volume 2 the start is refused, although /out has
  // 1000. Flat, all 400 bytes go to /out: 399 is too little, and the state of /out/2019 no longer
  // matters.
  const Case cases[] = {
      {"room everywhere", true, {}, 200, 200, std::nullopt, {"/out", "/out/2019"}},
      {"a subfolder's volume takes no file", true, {"/out/2019"}, 200, 200, "no write access", {"/out", "/out/2019"}},
      {"a subfolder's volume is short", true, {}, 1000, 199, "no space", {"/out", "/out/2019"}},
      {"flat: the output folder alone", false, {"/out/2019"}, 400, 0, std::nullopt, {"/out"}},
      {"flat: its space holds all", false, {}, 399, 1000, "no space", {"/out"}},
  };
  // The fourth field is the root the row was added from; what lies between it and the file name
  // becomes the subfolder. The last row has no root, so its output goes straight into /out.
  const std::vector<ListRow> rows = {{"/in/tree/2019/June/a.avi", "00:00:01.000", true, "/in/tree"},
                                     {"/in/tree/2019/May/b.avi", "00:00:01.000", true, "/in/tree"},
                                     {"/in/tree/c.avi", "00:00:01.000", true, "/in/tree"},
                                     {"/v/d.avi", "00:00:01.000", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TreeAccess access;
    access.folders = {{"/out", 1}, {"/out/2019", 2}};  // another volume is mounted there
    access.free = {{1, c.free_out}, {2, c.free_2019}};
    access.unwritable = c.unwritable;
    const StartCheck check = check_start(rows, "/out", kTexts, access, c.keep_tree);
    EXPECT_EQ(check.message, c.message);
    EXPECT_EQ(check.go, !c.message);
    // June and May both lead to /out/2019, yet it is tested once.
    EXPECT_EQ(access.tested, c.tested);
  }
}

TEST(StartChecks, RefusesMoreFilesThanABatchHolds) {
  FakeAccess access;
  std::vector<ListRow> rows(kMaxJobFiles + 1, ListRow{"/v/a.avi", "00:00:01.000", true});
  StartCheck check = check_start(rows, "/out", kTexts, access);
  EXPECT_FALSE(check.go);
  EXPECT_EQ(check.message, std::string("too many"));
  // The count is checked before the disk is asked anything.
  EXPECT_TRUE(access.asked.empty());

  rows.back().ticked = false;  // exactly the limit is fine
  // The list still has one row more than the limit; only ticked rows count against it. Rows with
  // the same path count separately.
  check = check_start(rows, "/out", kTexts, access);
  EXPECT_TRUE(check.go);
  EXPECT_EQ(check.count, kMaxJobFiles);
}

// A folder of that many bytes below base, made one part at a time (a path
// longer than the system takes cannot be made in one call); its path.
std::string make_deep_folder(const std::string& base, std::size_t bytes) {
  const std::string part(200, 'd');
  std::string path = base;
  int at = ::open(base.c_str(), O_RDONLY | O_DIRECTORY);
  while (at >= 0 && path.size() < bytes) {
    // Each round adds a slash and a name, hence the 1 taken off. From a base of 20 bytes to 4096,
    // twenty rounds of 201 bytes reach 4040, and the last name gets 55 bytes.
    const std::string name = part.substr(0, std::min(part.size(), bytes - path.size() - 1));
    ::mkdirat(at, name.c_str(), 0755);
    // Opening relative to the parent's descriptor keeps each call's path short. A part that an
    // earlier call already made is simply opened, so two deep folders can share their upper parts.
    const int next = ::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(at);
    at = next;
    path += "/" + name;
  }
  // Open only when the length was reached; after a failed open the loop ends with -1 and nothing
  // is left to close.
  if (at >= 0) ::close(at);
  return path;
}

// The real file system's answers, the same however the folder was given.
TEST(FolderFaults, NameWhatIsWrongWithARealFolder) {
  // Declared before remove_deep and therefore destroyed after it, so the deep tree is gone when
  // the scratch folder cleans up.
  const test::ScratchFolder scratch;
  const std::string base = scratch.path();
  const std::string file = base + "/clip.avi";
  ASSERT_TRUE(test::write_bytes(file, "x"));
  // rm walks a tree deeper than a path may be; the scratch folder's own clean-up may not.
  struct RemoveDeep {
    // The first 200-byte part, under which both deep folders lie, so one rm clears both.
    std::string top;
    ~RemoveDeep() { EXPECT_EQ(std::system(("rm -rf '" + top + "'").c_str()), 0); }
  } remove_deep{base + "/" + std::string(200, 'd')};
  const std::string longest = make_deep_folder(base, kMaxPathBytes);
  const std::string too_long = make_deep_folder(base, 4869);
  // A folder that failed to be made partway gives a shorter path, which would make the length
  // checks below meaningless.
  ASSERT_EQ(longest.size(), size_t{kMaxPathBytes});
  ASSERT_EQ(too_long.size(), size_t{4869});
  FolderAccess& access = system_folder_access();
  EXPECT_EQ(folder_fault(base, access), FolderFault::None);
  EXPECT_EQ(folder_fault("", access), FolderFault::Empty);
  EXPECT_EQ(folder_fault(base + "/gone", access), FolderFault::Missing);
  // A path that runs through a file counts as missing; NotFolder is kept for a path that names the
  // file itself.
  EXPECT_EQ(folder_fault(file + "/inside", access), FolderFault::Missing);
  EXPECT_EQ(folder_fault(file, access), FolderFault::NotFolder);
  // As long as the system takes is fine; longer is said to be too long, not missing.
  EXPECT_EQ(folder_fault(longest, access, false), FolderFault::None);
  EXPECT_EQ(folder_fault(too_long, access), FolderFault::TooLong);
  if (::geteuid() != 0) {  // root writes everywhere
    const std::string locked = base + "/locked";
    ASSERT_EQ(::mkdir(locked.c_str(), 0555), 0);
    EXPECT_EQ(folder_fault(locked, access), FolderFault::NotWritable);
    // With false as the last argument, a folder that cannot be written is no fault.
    EXPECT_EQ(folder_fault(locked, access, false), FolderFault::None);
  }
}

class FillJob : public ::testing::Test {
 protected:
  std::string out(const std::string& name) const { return folder() + kPathSeparator + name; }
  std::string folder() const { return scratch_.path(); }

  // Takes the place of check_start and ignores the tick marks: three rows give 0, 1, 2 and then -1
  // to the end, with count 3. The rows must not outnumber the table's slots.
  StartCheck ticked_all(const std::vector<ListRow>& rows) {
    StartCheck check;
    check.ticked_rows.fill(-1);
    for (size_t r = 0; r < rows.size(); ++r) check.ticked_rows[check.count++] = static_cast<int>(r);
    return check;
  }

  test::ScratchFolder scratch_;
  JobRecord job_;
};

struct NamingCase {
  const char* name;
  std::vector<std::string> existing;  // files already in the output folder
  bool trailing_separator;            // the folder text ends with one
  std::vector<ListRow> rows;
  std::optional<std::vector<std::string>> outputs;  // names after the folder text; nothing: no batch
};

TEST_F(FillJob, NamesOutputsAfterTheInputs) {
  const std::string sep(1, kPathSeparator);
  // In the first case clip.mp4 and clip(0).mp4 are on disk, so clip.avi becomes clip(1).mp4.
  // clip.mov must then take clip(2).mp4, although clip(1).mp4 is only planned and not yet on disk.
  // Only the last extension is replaced, so a.b.avi becomes a.b.mp4.
  const std::vector<NamingCase> cases = {
      {"kept apart from existing files and each other",
       {"clip.mp4", "clip(0).mp4"},
       false,
       {{"/v/clip.avi", "01:00:00.500", true},
        {"/v/a.b.avi", "00:03:25.040", true},
        {"/w/clip.mov", "00:00:00.000", true},  // same base name as the first
        {"/w/a.b.mkv", "00:00:01.000", true}},
       std::vector<std::string>{sep + "clip(1).mp4", sep + "a.b.mp4", sep + "clip(2).mp4", sep + "a.b(0).mp4"}},
      {"trailing separator kept as written",
       {},
       true,
       {{"/v/clip.avi", "00:00:01.000", true}},
       std::vector<std::string>{sep + "clip.mp4"}},
      {"a file without extension starts nothing",
       {},
       false,
       {{"/v/clip.avi", "00:00:01.000", true}, {"/v/noextension", "00:00:01.000", true}},
       std::nullopt},
  };
  for (const NamingCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so files written for one cannot push up the numbers in the next.
    test::ScratchFolder scratch;
    for (const std::string& name : c.existing) scratch.write(name, "x");
    // The expected names start with a separator of their own, so a folder given with a trailing
    // one must yield two in a row: the text is not tidied.
    const std::string folder = scratch.path() + (c.trailing_separator ? sep : "");
    const auto entries = batch_entries(c.rows, ticked_all(c.rows), folder);
    ASSERT_EQ(entries.has_value(), c.outputs.has_value());
    if (!entries) continue;
    load_batch(job_, *entries, BatchTargets{});
    for (size_t i = 0; i < c.outputs->size(); ++i) {
      EXPECT_EQ(entries->at(i).output_path, folder + c.outputs->at(i));
      EXPECT_EQ(job_.output_paths[i], folder + c.outputs->at(i));
    }
  }
}

TEST_F(FillJob, LoadsTheInputsAndTheirDurations) {
  const std::vector<ListRow> rows = {
      {"/v/clip.avi", "01:00:00.500", true},
      {"/v/a.b.avi", "00:03:25.040", true},
      {"/w/clip.mov", "00:00:00.000", true},
      {"/w/a.b.mkv", "00:00:01.000", true},
  };
  const auto entries = batch_entries(rows, ticked_all(rows), folder());
  ASSERT_TRUE(entries);
  load_batch(job_, *entries, BatchTargets{});
  EXPECT_EQ(job_.input_paths[1], "/v/a.b.avi");
  // 01:00:00.500 is 3600 + 0.5 seconds, and 00:03:25.040 is 180 + 25 + 0.04.
  EXPECT_DOUBLE_EQ(job_.duration_seconds[0], 3600.5);
  EXPECT_DOUBLE_EQ(job_.duration_seconds[1], 205.04);
  EXPECT_EQ(job_.file_count, 4);
  EXPECT_EQ(job_.total_files, 4);
  EXPECT_EQ(job_.percent, 0);
}

TEST_F(FillJob, LoadingArmsTheRecordAndWritesTheTargets) {
  // Leftovers as an earlier run might leave them; loading has to reset all three, or the new batch
  // would begin cancelled or at the wrong file.
  job_.current_file = 5;
  job_.cancel_requested = true;
  job_.percent = -1;
  BatchTargets targets;
  // The numbers all differ, so a value copied into the wrong field shows up.
  targets.video_codec_id = 27;
  targets.audio_codec_id = 0x15002;
  targets.video_width = 480;
  targets.video_height = 720;
  targets.keep_source_size = true;
  targets.video_bit_rate = 2000000;
  targets.frame_rate = 23.975;
  targets.audio_sample_rate = 32000;
  targets.audio_bit_rate = 128000;
  targets.audio_channels = 2;
  load_batch(job_, {{"/v/clip.avi", out("clip.mp4"), 1.5}}, targets);
  EXPECT_EQ(job_.current_file, -1);
  EXPECT_FALSE(job_.cancel_requested);
  EXPECT_EQ(job_.percent, 0);
  EXPECT_EQ(job_.file_count, 1);
  EXPECT_EQ(job_.video_codec_id, 27);
  EXPECT_EQ(job_.audio_codec_id, 0x15002);
  // Width and height are carried over even with keep_source_size set.
  EXPECT_EQ(job_.video_width, 480);
  EXPECT_EQ(job_.video_height, 720);
  EXPECT_TRUE(job_.keep_source_size);
  EXPECT_EQ(job_.video_bit_rate, 2000000);
  EXPECT_DOUBLE_EQ(job_.frame_rate, 23.975);
  EXPECT_EQ(job_.audio_sample_rate, 32000);
  EXPECT_EQ(job_.audio_bit_rate, 128000);
  EXPECT_EQ(job_.audio_channels, 2);
}

}  // namespace
}  // namespace corvane
