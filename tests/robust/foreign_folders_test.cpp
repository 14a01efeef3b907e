// Output folders that are not plain folders of the user's own: a shared
// folder (sticky, writable by all, like /tmp) where another user left
// temporaries of the temporaries' pattern, whose sweep run by root takes only
// root's own and follows no link; and the names a FAT, exFAT or NTFS folder
// cannot hold.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/output/output_claim.h"
#include "engine/output/output_names.h"
#include "robust_support.h"

namespace {

using namespace robust;

struct SweepCase {
  const char* name;  // of the temporary
  bool nobodys;      // owned by nobody, else by root
  mode_t mode;
  bool removed;
};

const SweepCase kSweepCases[] = {
    {".corvane-0000000a.part", true, 0600, false},  // private to its owner
    {".corvane-0000000b.part", true, 0644, false},
    {".corvane-0000000c.part", true, 0666, false},  // even one anyone may write
    {".corvane-0000000d.part", false, 0644, true},  // root's own, left by a killed run
};

TEST(SharedFolder, TheSweepTakesOnlyTheRunningUsersTemporaries) {
  if (::geteuid() != 0) GTEST_SKIP() << "not root: another user's files cannot be made";
  const passwd* nobody = ::getpwnam("nobody");
  if (!nobody) GTEST_SKIP() << "no user 'nobody' on this system";
  ScratchFolder scratch;
  const std::string shared = scratch.folder("shared");
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  for (const SweepCase& c : kSweepCases) {
    const std::string path = shared + "/" + c.name;
    ASSERT_TRUE(write_bytes(path, "someone's half file"));
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    if (c.nobodys) {
      ASSERT_EQ(::chown(path.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    }
  }
  // A link of the pattern to root's file elsewhere: neither goes.
  const std::string target = scratch.write("roots.mp4", "root's file");
  const std::string link = shared + "/.corvane-0000000e.part";
  fs::create_symlink(target, link);
  ASSERT_EQ(::lchown(link.c_str(), nobody->pw_uid, nobody->pw_gid), 0);

  EXPECT_EQ(corvane::remove_stale_temporaries(shared), 1);
  for (const SweepCase& c : kSweepCases) {
    const std::string path = shared + "/" + c.name;
    EXPECT_EQ(!fs::exists(path), c.removed) << c.name;
    if (!c.removed) {
      EXPECT_EQ(read_bytes(path), "someone's half file") << c.name;
    }
  }
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(read_bytes(target), "root's file");

  // A conversion into the folder sweeps it the same way.
  fill_job({{fixture("h264_aac.mp4"), shared + "/out.mp4", 2}});
  run_batch();
  EXPECT_EQ(status_of(0), corvane::kFileDone);
  for (const SweepCase& c : kSweepCases) {
    if (c.nobodys) {
      EXPECT_TRUE(fs::exists(shared + "/" + c.name)) << c.name;
    }
  }
}

struct NameCase {
  const char* name;
  const char* safe;
};

const NameCase kNameCases[] = {
    {"holiday.mp4", "holiday.mp4"},
    {"12:30 news.mp4", "12_30 news.mp4"},
    {"a\\b*c?d\"e<f>g|h.mp4", "a_b_c_d_e_f_g_h.mp4"},
    {"tab\there.mp4", "tab_here.mp4"},
    {"ends with dots..", "ends with dots__"},
    {"ends with space ", "ends with space_"},
    {"...", "___"},
    {"été:中文.mp4", "été_中文.mp4"},         // only the ASCII character changes
    {"caf\xe9 \xe4\xb8.mp4", "caf_ __.mp4"},  // bytes of no UTF-8 character
    {".hidden.mp4", ".hidden.mp4"},
};

TEST(FatNames, WhatFatCannotHoldBecomesAnUnderscore) {
  for (const NameCase& c : kNameCases) EXPECT_EQ(corvane::windows_safe_name(c.name), c.safe) << c.name;
}

TEST(FatNames, OnlyRestrictedFileSystemsChangeTheOutputName) {
  ScratchFolder scratch;
  ASSERT_EQ(corvane::restricted_file_system(scratch.path()), "") << "the scratch folder is on FAT, NTFS or exFAT";
  EXPECT_EQ(corvane::unique_output_path(scratch.file("12:30.mp4"), {}), scratch.file("12:30.mp4"));
}

}  // namespace
