/*
 * Runs NameOneFile over a table of name pairs, each in a scratch directory that the case's setUp
 * fills first. The pairs cover files on disk, names with no file yet, links, and a path that
 * enters a directory and leaves it again. Both orders of a pair are asked, since the answer must
 * not depend on which name comes first.
 */
#include "textio/same_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "support/scratch_directory.h"

namespace kestra {
namespace {

namespace fs = std::filesystem;

TEST(SameFileTest, NamesOfOneFile) {
  static const struct {
    const char* name;
    std::function<void(const testing::ScratchDirectory&)> setUp;
    const char* first;
    const char* second;
    bool same;
    bool links = false;  // the case makes links, which the Windows build does not test
  } cases[] = {
      {"one name", [](auto& d) { d.Write("ACTIVITY.BBS", "log"); }, "ACTIVITY.BBS", "ACTIVITY.BBS",
       true},
      {"names differing in case, neither there", [](auto&) {}, "activity.BBS", "ACTIVITY.bbs",
       true},
      {"names differing in case, both there as two files",
       [](auto& d) {
         // Where the disk tells case apart, these are two files with different contents; the
         // answer is still true, because SameName ignores ASCII case.
         d.Write("activity.bbs", "a");
         d.Write("ACTIVITY.BBS", "b");
       },
       "activity.bbs", "ACTIVITY.BBS", true},
      {"other names", [](auto& d) { d.Write("ACTIVITY.001", "log"); }, "NEWUP.BBS", "ACTIVITY.001",
       false},
      {"a link to the other",
       [](auto& d) {
         d.Write("KESTRA.DAT", "NEWUP");
         fs::create_symlink("KESTRA.DAT", d.path() / "NEWUP.BBS");
       },
       "NEWUP.BBS", "KESTRA.DAT", true, true},
      {"a dangling link to the other's name",
       [](auto& d) { fs::create_symlink("ACTIVITY.001", d.path() / "NEWUP.BBS"); }, "NEWUP.BBS",
       "ACTIVITY.001", true, true},
      {"a hard link",
       [](auto& d) {
         d.Write("KESTRA.EXC", "9");
         // A hard link has no target to follow and the names differ, so only fs::equivalent can
         // find the match.
         fs::create_hard_link(d.path() / "KESTRA.EXC", d.path() / "NEWUP.BBS");
       },
       "NEWUP.BBS", "KESTRA.EXC", true, true},
      {"through a directory and back", [](auto& d) { fs::create_directory(d.path() / "SUB"); },
       "sub\\..\\ACTIVITY.BBS", "ACTIVITY.BBS", true},
      {"the same name in another directory",
       [](auto& d) {
         // LOGS stays empty: equal last names are not enough, as SameName also compares the parent
         // directories.
         fs::create_directory(d.path() / "LOGS");
         d.Write("ACTIVITY.BBS", "log");
       },
       "LOGS\\ACTIVITY.BBS", "ACTIVITY.BBS", false},
      {"a copy",
       [](auto& d) {
         d.Write("A.BBS", "same bytes");
         d.Write("B.BBS", "same bytes");
       },
       "A.BBS", "B.BBS", false},
  };
  for (const auto& c : cases) {
#ifdef _WIN32
    if (c.links) continue;
#endif
    // Made anew for each case, so files left by one cannot decide the next.
    testing::ScratchDirectory dir;
    c.setUp(dir);
    EXPECT_EQ(NameOneFile(dir.path(), c.first, c.second), c.same) << c.name;
    EXPECT_EQ(NameOneFile(dir.path(), c.second, c.first), c.same) << c.name << ", turned round";
  }
}

}  // namespace
}  // namespace kestra
