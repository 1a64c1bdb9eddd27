// Causes that say what is wrong: an empty file, a file saved as UTF-16, a report's directory in
// which its temporary file cannot be made. KESTRA.ERR's messages stay as they were.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "faults/bbs_directory.h"

namespace kestra::faults {

namespace {

namespace fs = std::filesystem;

// text as UTF-16, little-endian or big-endian, with or without its byte-order mark.
std::string Utf16(std::string_view text, bool bigEndian, bool mark) {
  // The mark is U+FEFF in the chosen byte order; without one, nothing in the bytes announces the
  // encoding.
  std::string bytes = mark ? (bigEndian ? "\xFE\xFF" : "\xFF\xFE") : "";
  for (const char c : text) {
    // Each char becomes one two-byte unit, so the text must be ASCII: 'N' gives 4E 00
    // little-endian and 00 4E big-endian. The zero is appended as a char because a "\0" literal
    // would append nothing.
    if (bigEndian) bytes += '\0';
    bytes += c;
    if (!bigEndian) bytes += '\0';
  }
  return bytes;
}

// One run's two input files and what it must leave behind. The message is the fixed text logged in
// KESTRA.ERR, while err is the whole of standard error, where the cause follows in parentheses.
struct CauseCase {
  const char* name;
  std::string exclusions;
  std::string configuration;
  int status;
  std::string message;  // KESTRA.ERR's, or empty when the run finishes
  std::string err;
};

TEST(Causes, EmptyAndUtf16FilesAreNamedAsSuch) {
  const std::string dat = "NEWUP\r\n001\r\n";
  const std::string exc = "* private\r\n9\r\n";
  // Shared by both configurations that carry a mark. Being a std::string, it also lets the
  // literals after it be joined with +.
  const std::string utf16Dat =
      "kestra: warning: KESTRA.DAT line 1: the file is UTF-16, so it is not read as written "
      "and must be saved as plain text\n";
  const CauseCase cases[] = {
      {"empty exclusion list", "", dat, 1, "KESTRA.EXC not found",
       "kestra: KESTRA.EXC not found (cannot read 'KESTRA.EXC': the file is empty; to leave no "
       "area out, keep a '*' comment line in it)\n"},
      {"exclusion list of a byte-order mark", "\xEF\xBB\xBF", dat, 1, "KESTRA.EXC not found",
       "kestra: KESTRA.EXC not found (cannot read 'KESTRA.EXC': the file is empty; to leave no "
       "area out, keep a '*' comment line in it)\n"},
      {"empty configuration", exc, "", 1, "KESTRA.DAT is missing [path][filename]",
       "kestra: KESTRA.DAT is missing [path][filename] (cannot read 'KESTRA.DAT': the file is "
       "empty)\n"},
      {"configuration in UTF-16 with its mark", exc, Utf16(dat, false, true), 1,
       "KESTRA could not find ACTIVITY.",
       utf16Dat +
           "kestra: warning: KESTRA.DAT line 2: empty line, so the first log looked for is "
           "'ACTIVITY.', with no extension\n"
           "kestra: KESTRA could not find ACTIVITY. ('KESTRA.DAT' is UTF-16 and must be saved as "
           "plain text; cannot open 'ACTIVITY.': No such file or directory)\n"},
      {"configuration in big-endian UTF-16", exc, Utf16(dat, true, true), 1,
       "KESTRA could not find ACTIVITY.",
       utf16Dat +
           "kestra: warning: KESTRA.DAT line 2: empty line, so the first log looked for is "
           "'ACTIVITY.', with no extension\n"
           "kestra: KESTRA could not find ACTIVITY. ('KESTRA.DAT' is UTF-16 and must be saved as "
           "plain text; cannot open 'ACTIVITY.': No such file or directory)\n"},
      {"configuration in UTF-16 without a mark", exc, Utf16("NEWUP", false, false), 1,
       "KESTRA.DAT is missing ACTIVITY log extension(s)",
       "kestra: KESTRA.DAT is missing ACTIVITY log extension(s) (cannot read 'KESTRA.DAT': the "
       "file is UTF-16 and must be saved as plain text)\n"},
      {"exclusion list in UTF-16", Utf16(exc, false, true), dat, 0, "",
       "kestra: warning: KESTRA.EXC line 1: the file is UTF-16, so it is not read as written and "
       "must be saved as plain text\n"
       "kestra: warning: KESTRA.EXC line 2: empty line, so the list of left-out areas ends here "
       "and area 9 below it is published\n"},
  };
  // Each case has its own directory, so a KESTRA.ERR left by one case cannot satisfy or spoil the
  // next.
  for (const CauseCase& c : cases) {
    BbsDirectory bbs;
    bbs.Write("KESTRA.EXC", c.exclusions);
    bbs.Write("KESTRA.DAT", c.configuration);
    // The log is there in every case, so a failure comes from the exclusion list or the
    // configuration. The marked UTF-16 configurations still fail, since they lead to 'ACTIVITY.'
    // and not to this file.
    bbs.Write("ACTIVITY.001", kFirstLog);
    const ProcessResult result = bbs.Run();
    EXPECT_EQ(result.exitStatus, c.status) << c.name;
    EXPECT_EQ(result.err, c.err) << c.name;
    if (c.message.empty()) {
      EXPECT_FALSE(bbs.Exists("KESTRA.ERR")) << c.name;
    } else {
      // The empty first argument stands for the log before the run: the entry must be the only
      // one.
      EXPECT_EQ(CheckOneNewEntry("", bbs.Read("KESTRA.ERR"), c.message, bbs.clock()), "") << c.name;
    }
  }
}

// A directory that takes no new file, beside a report that may be written: as a user, a
// directory without write permission; as root, who may write anywhere, a file system without
// a free inode.
TEST(Causes, TheReportsDirectoryIsNamedWhenItsTemporaryFileCannotBeMade) {
  BbsDirectory bbs;
  bbs.WriteConfiguration("001");
  // Replaces the configuration's report name with one in a subdirectory, so that only that
  // directory has to be made unwritable.
  bbs.Write("KESTRA.DAT", "DISPLAY\\NEWUP\r\n001\r\n");
  bbs.Write("ACTIVITY.001", kFirstLog);
  const fs::path display = bbs.path() / "DISPLAY";
  fs::create_directory(display);
  const bool root = geteuid() == 0;
  // Mounted before the report is written, because a mount would hide a file already there. Of the
  // two inodes, the file system's root directory takes one and NEWUP.BBS the other, leaving none
  // for a temporary file. Root without the right to mount, as in some containers, skips the test
  // here.
  if (root && mount("tmpfs", display.c_str(), "tmpfs", 0, "size=128k,nr_inodes=2") != 0) {
    GTEST_SKIP() << "mounting a tmpfs needs root";
  }
  const std::string earlier = "report of an earlier run\r\n";
  bbs.Write("DISPLAY/NEWUP.BBS", earlier);
  // Only after the earlier report exists, since creating it needs write permission on the
  // directory. The report's own mode is unchanged.
  if (!root) fs::permissions(display, fs::perms(0555));
  const ProcessResult result = bbs.Run();
  // Undone before the checks, so that the directory's contents can be removed whatever they find.
  // MNT_DETACH detaches the mount even if something still uses it.
  if (root) {
    umount2(display.c_str(), MNT_DETACH);
  } else {
    fs::permissions(display, fs::perms(0755));
  }
  EXPECT_EQ(result.exitStatus, 1);
  // The message gives the report's path as configured, with a backslash, and the cause gives the
  // host directory. The reason depends on the set-up: ENOSPC for root, EACCES for a user.
  EXPECT_EQ(result.err,
            std::string("kestra: KESTRA could not write DISPLAY\\NEWUP.BBS (cannot create a file "
                        "in 'DISPLAY': ") +
                (root ? "No space left on device" : "Permission denied") + ")\n");
  // The logged entry carries the message alone, without the cause in parentheses.
  EXPECT_EQ(CheckOneNewEntry("", bbs.Read("KESTRA.ERR"),
                             "KESTRA could not write DISPLAY\\NEWUP.BBS", bbs.clock()),
            "");
}

}  // namespace
}  // namespace kestra::faults
