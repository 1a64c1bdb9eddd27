// The report and KESTRA.ERR among other accounts, links, full disks and long names: links that
// another account planted, a report of another owner or with more than one name, an error log
// on a full disk, names that climb out of a drive, the longest names, pipes behind links.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "faults/bbs_directory.h"
#include "faults/other_account.h"
#include "faults/small_file_system.h"

namespace kestra::faults {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;
using Environment = std::vector<std::pair<std::string, std::string>>;

const std::string kOldReport = "report of an earlier run\r\n";
constexpr std::string_view kRefusedLink =
    "a symbolic link of another account in a sticky directory that others may write to, not "
    "followed";

struct stat StatusOf(const fs::path& path) {
  struct stat status = {};
  EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
  return status;
}

// The KESTRA.ERR entry of a failed run that logs message, after the earlier entries.
void ExpectLogged(const BbsDirectory& bbs, const std::string& message, const std::string& name) {
  EXPECT_EQ(CheckOneNewEntry(kEarlierEntries, bbs.Read("KESTRA.ERR"), message, bbs.clock()), "")
      << name;
}

TEST(Safety, ReportLinkInASharedDirectoryIsFollowedOnlyAsTheKernelWould) {
  if (const std::string why = WhyNoOtherAccount(); !why.empty()) GTEST_SKIP() << why;
  const Account nobody = *Nobody();
  static const struct {
    const char* name;
    bool linkOfNobody;       // the link belongs to nobody, else to the run's user (root)
    bool directoryOfNobody;  // the shared directory belongs to nobody, else to root
    bool targetExists;
    bool followed;
  } cases[] = {
      {"another account's link to an existing file", true, false, true, false},
      {"another account's link to a missing file", true, false, false, false},
      {"the run's user's own link", false, false, true, true},
      {"the directory owner's link", true, true, true, true},
      {"the directory owner's link to a missing file", true, true, false, true},
  };
  for (const auto& c : cases) {
    BbsDirectory bbs;
    bbs.WriteConfiguration("001");
    bbs.Write("KESTRA.DAT", "SHARED\\NEWUP\r\n001\r\n");
    bbs.Write("ACTIVITY.001", kFirstLog);
    bbs.Write("KESTRA.ERR", kEarlierEntries);
    const fs::path shared = bbs.path() / "shared";
    fs::create_directory(shared);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    if (c.directoryOfNobody) {
      ASSERT_EQ(chown(shared.c_str(), nobody.uid, nobody.gid), 0);
    }
    fs::create_directory(bbs.path() / "private");
    const std::string secret = "root:x:0:0:root:/root:/bin/bash\n";
    if (c.targetExists) bbs.Write("private/passwd", secret);
    const fs::path link = shared / "NEWUP.BBS";
    fs::create_symlink(bbs.path() / "private" / "passwd", link);
    if (c.linkOfNobody) {
      ASSERT_EQ(lchown(link.c_str(), nobody.uid, nobody.gid), 0);
    }
    const ProcessResult result = bbs.Run();
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link))) << c.name;
    EXPECT_EQ(bbs.Names("shared"), Names{"NEWUP.BBS"}) << c.name;
    if (c.followed) {
      EXPECT_EQ(result.exitStatus, 0) << c.name;
      EXPECT_EQ(result.err, "") << c.name;
      EXPECT_EQ(
          CheckFinishedReport(bbs.Read("private/passwd"), kFirstLogReportLine, 1, bbs.clock()), "")
          << c.name;
      EXPECT_EQ(bbs.Names("private"), Names{"passwd"}) << c.name;
      continue;
    }
    EXPECT_EQ(result.exitStatus, 1) << c.name;
    EXPECT_EQ(result.err,
              "kestra: KESTRA could not write SHARED\\NEWUP.BBS (cannot create "
              "'shared/NEWUP.BBS': " +
                  std::string(kRefusedLink) + ")\n")
        << c.name;
    ExpectLogged(bbs, "KESTRA could not write SHARED\\NEWUP.BBS", c.name);
    if (c.targetExists) {
      EXPECT_EQ(bbs.Read("private/passwd"), secret) << c.name;
      EXPECT_EQ(bbs.Names("private"), Names{"passwd"}) << c.name;
    } else {
      EXPECT_EQ(bbs.Names("private"), Names{}) << c.name;
    }
  }
}

// A run removes what a dead run of its own user left, never another account's file.
TEST(Safety, OnlyTheRunsOwnLeftoversAreSwept) {
  if (const std::string why = WhyNoOtherAccount(); !why.empty()) GTEST_SKIP() << why;
  const Account nobody = *Nobody();
  BbsDirectory bbs;
  bbs.WriteConfiguration("001");
  bbs.Write("ACTIVITY.001", kFirstLog);
  bbs.Write("NEWUP.BBS", kOldReport);
  const std::string own = "NEWUP.BBS.kestra-00000000dead.tmp";
  const std::string others = "NEWUP.BBS.kestra-11111111beef.tmp";
  bbs.Write(own, "left by a run that was killed");
  bbs.Write(others, "another account's file");
  ASSERT_EQ(chown((bbs.path() / others).c_str(), nobody.uid, nobody.gid), 0);
  const ProcessResult result = bbs.Run();
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(bbs.FilesBeside("NEWUP.BBS"), Names{others});
  EXPECT_EQ(bbs.Read(others), "another account's file");
  EXPECT_EQ(CheckFinishedReport(bbs.Read("NEWUP.BBS"), kFirstLogReportLine, 1, bbs.clock()), "");
}

// A root run leaves the report with the owner, group and bits it had, for the BBS to read.
TEST(Safety, ReplacedReportKeepsItsOwnerGroupAndBits) {
  if (const std::string why = WhyNoOtherAccount(); !why.empty()) GTEST_SKIP() << why;
  const Account nobody = *Nobody();
  BbsDirectory bbs;
  bbs.WriteConfiguration("001");
  bbs.Write("ACTIVITY.001", kFirstLog);
  bbs.Write("NEWUP.BBS", kOldReport);
  const fs::path report = bbs.path() / "NEWUP.BBS";
  ASSERT_EQ(chown(report.c_str(), nobody.uid, nobody.gid), 0);
  ASSERT_EQ(chmod(report.c_str(), 0640), 0);
  const ProcessResult result = bbs.Run();
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(CheckFinishedReport(bbs.Read("NEWUP.BBS"), kFirstLogReportLine, 1, bbs.clock()), "");
  const struct stat status = StatusOf(report);
  EXPECT_EQ(status.st_uid, nobody.uid);
  EXPECT_EQ(status.st_gid, nobody.gid);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(bbs.FilesBeside("NEWUP.BBS"), Names{});
}

// A report with a second name is written into the same file, so both names show the new one.
TEST(Safety, AReportWithMoreNamesIsCopiedInPlace) {
  BbsDirectory bbs;
  bbs.WriteConfiguration("001");
  bbs.Write("ACTIVITY.001", kFirstLog);
  bbs.Write("NEWUP.BBS", kOldReport);
  fs::create_directory(bbs.path() / "display");
  fs::create_hard_link(bbs.path() / "NEWUP.BBS", bbs.path() / "display" / "TODAY.BBS");
  const ino_t inode = StatusOf(bbs.path() / "NEWUP.BBS").st_ino;
  const ProcessResult result = bbs.Run();
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(CheckFinishedReport(bbs.Read("NEWUP.BBS"), kFirstLogReportLine, 1, bbs.clock()), "");
  EXPECT_EQ(bbs.Read("display/TODAY.BBS"), bbs.Read("NEWUP.BBS"));
  const struct stat status = StatusOf(bbs.path() / "NEWUP.BBS");
  EXPECT_EQ(status.st_ino, inode);
  EXPECT_EQ(status.st_nlink, 2u);
  EXPECT_EQ(bbs.FilesBeside("NEWUP.BBS"), Names{});
}

// The copy over a report with more names fails when the disk fills: the new report stays whole
// beside it, and the cause names it.
TEST(Safety, ACopyInPlaceThatFailsKeepsTheWholeNewReport) {
  BbsDirectory bbs;
  bbs.WriteConfiguration("001");
  bbs.Write("KESTRA.DAT", "SMALL\\NEWUP\r\n001\r\n");
  std::vector<std::string> lines(250, LogUploadLine("GAMES12.ZIP", 3));
  bbs.Write("ACTIVITY.001", LogCall("JANE Q DOE", lines));  // a report of 5 pages
  bbs.Write("KESTRA.ERR", kEarlierEntries);
  SmallFileSystem small(bbs.path() / "SMALL", "64k");
  if (!small.mounted()) GTEST_SKIP() << "mounting a small tmpfs needs root";
  bbs.Write("SMALL/NEWUP.BBS", kOldReport);
  fs::create_hard_link(bbs.path() / "SMALL" / "NEWUP.BBS", bbs.path() / "SMALL" / "TODAY.BBS");
  // Room for the new report, but not for it twice.
  FillUpTo(bbs.path() / "SMALL", 6);
  const ProcessResult result = bbs.Run();
  const Names kept = bbs.FilesBeside("NEWUP.BBS", "SMALL");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.err,
            "kestra: KESTRA could not write SMALL\\NEWUP.BBS (cannot write 'SMALL/NEWUP.BBS': No "
            "space left on device; the whole new file is kept in 'SMALL/" +
                kept[0] + "')\n");
  ExpectLogged(bbs, "KESTRA could not write SMALL\\NEWUP.BBS", "copy in place");
  std::string body;
  for (size_t i = 0; i < lines.size(); ++i) {
    body += ReportUploadLine("GAMES12.ZIP", "JANE Q DOE", "JANE");
  }
  EXPECT_EQ(CheckFinishedReport(bbs.Read("SMALL/" + kept[0]), body, lines.size(), bbs.clock()), "");
}

// An entry that does not fit in what is left of the disk leaves KESTRA.ERR as it was, and the
// next entry, with room again, starts where it would have.
TEST(Safety, AnErrorLogEntryIsWholeOrAbsent) {
  std::string entries = kEarlierEntries;
  while (entries.size() + kEarlierEntries.size() < 4096) entries += kEarlierEntries;
  static const struct {
    const char* name;
    std::string before;  // the last page has 50 bytes free, fewer than an entry takes
  } cases[] = {
      {"no end-of-file mark", entries + std::string(4046 - entries.size(), '-')},
      {"an end-of-file mark among the last 128 bytes",
       entries + std::string(4006 - entries.size(), '-') + "\x1A" + std::string(39, 'j')},
  };
  for (const auto& c : cases) {
    BbsDirectory bbs;
    SmallFileSystem small(bbs.path() / "BBS", "64k");
    if (!small.mounted()) GTEST_SKIP() << "mounting a small tmpfs needs root";
    bbs.Write("BBS/KESTRA.EXC", "* private areas\r\n9\r\n");
    bbs.Write("BBS/KESTRA.DAT", "NEWUP\r\n001\r\n");  // and no ACTIVITY.001
    bbs.Write("BBS/KESTRA.ERR", c.before);
    ASSERT_EQ(c.before.size(), 4046u) << c.name;
    FillUpTo(bbs.path() / "BBS", 0);
    RunClock clock;
    const ProcessResult result = RunKestra(bbs.path() / "BBS");
    EXPECT_EQ(result.exitStatus, 1) << c.name;
    EXPECT_EQ(result.err,
              "kestra: KESTRA could not find ACTIVITY.001 (cannot open 'ACTIVITY.001': No such "
              "file or directory)\n"
              "kestra: cannot write the error log: 'KESTRA.ERR': No space left on device\n")
        << c.name;
    EXPECT_EQ(bbs.Read("BBS/KESTRA.ERR"), c.before) << c.name;
    fs::remove(bbs.path() / "BBS" / "FILLER");
    RunKestra(bbs.path() / "BBS");
    EXPECT_EQ(CheckOneNewEntry(c.before, bbs.Read("BBS/KESTRA.ERR"),
                               "KESTRA could not find ACTIVITY.001", clock),
              "")
        << c.name;
  }
}

TEST(Safety, DotDotStaysAtTheRootOfADrive) {
  static const char* const cases[] = {
      "C:\\..\\..\\NEWUP",
      "C:\\WILDCAT\\..\\..\\..\\NEWUP",
      "C:..\\NEWUP",
      "C:\\..\\WILDCAT\\..\\..\\NEWUP",
  };
  for (const char* reportPath : cases) {
    BbsDirectory bbs;
    bbs.WriteConfiguration("001");
    bbs.Write("KESTRA.DAT", std::string(reportPath) + "\r\n001\r\n");
    bbs.Write("ACTIVITY.001", kFirstLog);
    fs::create_directories(bbs.path() / "up" / "drive" / "WILDCAT");
    const ProcessResult result = bbs.Run(
        ErrorOutput::Captured,
        Invocation{{}, Environment{{"KESTRA_DRIVE_C", (bbs.path() / "up" / "drive").string()}}});
    EXPECT_EQ(result.exitStatus, 0) << reportPath;
    EXPECT_EQ(result.err, "") << reportPath;
    EXPECT_EQ(
        CheckFinishedReport(bbs.Read("up/drive/NEWUP.BBS"), kFirstLogReportLine, 1, bbs.clock()),
        "")
        << reportPath;
    EXPECT_EQ(bbs.Names("up"), Names{"drive"}) << reportPath;
    EXPECT_EQ(bbs.Names(), (Names{"ACTIVITY.001", "KESTRA.DAT", "KESTRA.EXC", "up"})) << reportPath;
  }
}

// Any name up to the host's longest (255 bytes) holds the report; a longer one is refused by
// its own name.
TEST(Safety, EveryReportNameTheHostTakesWorks) {
  const long longest = pathconf("/tmp", _PC_NAME_MAX);
  ASSERT_EQ(longest, 255);
  for (const size_t length : {240, 255}) {
    const std::string reportPath(length - 4, 'N');
    BbsDirectory bbs;
    bbs.WriteConfiguration("001");
    bbs.Write("KESTRA.DAT", reportPath + "\r\n001\r\n");
    bbs.Write("ACTIVITY.001", kFirstLog);
    const ProcessResult result = bbs.Run();
    EXPECT_EQ(result.exitStatus, 0) << length;
    EXPECT_EQ(result.err, "") << length;
    EXPECT_EQ(
        CheckFinishedReport(bbs.Read(reportPath + ".BBS"), kFirstLogReportLine, 1, bbs.clock()), "")
        << length;
    EXPECT_EQ(bbs.Names(), (Names{"ACTIVITY.001", "KESTRA.DAT", "KESTRA.EXC", reportPath + ".BBS"}))
        << length;
  }
  const std::string tooLong(256 - 4, 'N');
  BbsDirectory bbs;
  bbs.WriteConfiguration("001");
  bbs.Write("KESTRA.DAT", "DISPLAY\\" + tooLong + "\r\n001\r\n");
  bbs.Write("ACTIVITY.001", kFirstLog);
  fs::create_directory(bbs.path() / "DISPLAY");
  const ProcessResult result = bbs.Run();
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.err, "kestra: KESTRA could not write DISPLAY\\" + tooLong +
                            ".BBS (cannot create 'DISPLAY/" + tooLong +
                            ".BBS': File name too long)\n");
  EXPECT_EQ(bbs.Names("DISPLAY"), Names{});
}

// A report that is a link to standard output, a pipe here, is written into the pipe.
TEST(Safety, PipesBehindLinksAreWrittenInPlace) {
  for (const char* device : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
    BbsDirectory bbs;
    bbs.WriteConfiguration("001");
    bbs.Write("ACTIVITY.001", kFirstLog);
    fs::create_symlink(device, bbs.path() / "NEWUP.BBS");
    Invocation invocation;
    invocation.outputPipe = true;
    const ProcessResult result = bbs.Run(ErrorOutput::Captured, invocation);
    EXPECT_EQ(result.exitStatus, 0) << device;
    EXPECT_EQ(result.err, "") << device;
    EXPECT_EQ(CheckFinishedReport(result.out, kFirstLogReportLine, 1, bbs.clock()), "") << device;
    EXPECT_EQ(fs::read_symlink(bbs.path() / "NEWUP.BBS"), device) << device;
    EXPECT_EQ(bbs.Names(), (Names{"ACTIVITY.001", "KESTRA.DAT", "KESTRA.EXC", "NEWUP.BBS"}))
        << device;
  }
}

}  // namespace
}  // namespace kestra::faults
