// The report file on a full device, as a directory, a link, a pipe, in a subdirectory named as on
// MS-DOS, over one of the run's own files, and written by overlapping runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "faults/bbs_directory.h"
#include "faults/small_file_system.h"

namespace kestra::faults {
namespace {

namespace fs = std::filesystem;

// A log whose report lines outgrow any write buffer, so writing fails in the middle of a log.
std::string ManyUploadsLog() {
  std::vector<std::string> lines(3000, LogUploadLine("GAMES12.ZIP", 3));
  return LogCall("JANE Q DOE", lines);
}

TEST(ReportFaults, UnwritableReportIsLoggedAndEndsTheRun) {
  static const struct {
    const char* name;
    bool directory;  // NEWUP.BBS a directory rather than a link to /dev/full
    std::string log;
    const char* cause;
  } cases[] = {
      {"full device, failing at the close", false, kFirstLog,
       "cannot write 'NEWUP.BBS': No space left on device"},
      {"full device, failing inside the log", false, ManyUploadsLog(),
       "cannot write 'NEWUP.BBS': No space left on device"},
      {"report a directory", true, kFirstLog, "cannot create 'NEWUP.BBS': Is a directory"},
  };
  for (const auto& c : cases) {
    BbsDirectory bbs;
    bbs.WriteConfiguration("001");
    bbs.Write("ACTIVITY.001", c.log);
    bbs.Write("KESTRA.ERR", kEarlierEntries);
    if (c.directory) {
      fs::create_directory(bbs.path() / "NEWUP.BBS");
    } else {
      fs::create_symlink("/dev/full", bbs.path() / "NEWUP.BBS");
    }
    const ProcessResult result = bbs.Run();
    EXPECT_EQ(result.exitStatus, 1) << c.name;
    EXPECT_EQ(result.out, "") << c.name;
    EXPECT_EQ(result.err,
              "kestra: KESTRA could not write NEWUP.BBS (" + std::string(c.cause) + ")\n")
        << c.name;
    EXPECT_EQ(CheckOneNewEntry(kEarlierEntries, bbs.Read("KESTRA.ERR"),
                               "KESTRA could not write NEWUP.BBS", bbs.clock()),
              "")
        << c.name;
    const fs::path report = bbs.path() / "NEWUP.BBS";
    EXPECT_EQ(fs::is_directory(fs::symlink_status(report)), c.directory) << c.name;
    EXPECT_EQ(fs::is_symlink(fs::symlink_status(report)), !c.directory) << c.name;
  }
}

// Directory and file names are matched ignoring case, and a backslash separates them.
TEST(ReportFaults, ReportPathMatchedAsOnDos) {
  BbsDirectory bbs;
  bbs.WriteConfiguration("001");
  bbs.Write("KESTRA.DAT", "bbs\\Display\\newup\r\n001\r\n");
  bbs.Write("ACTIVITY.001", kFirstLog);
  fs::create_directories(bbs.path() / "BBS" / "DISPLAY");
  bbs.Write("BBS/DISPLAY/NEWUP.BBS", "report of an earlier run\r\n");
  const ProcessResult result = bbs.Run();
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_FALSE(bbs.Exists("KESTRA.ERR"));
  EXPECT_EQ(
      CheckFinishedReport(bbs.Read("BBS/DISPLAY/NEWUP.BBS"), kFirstLogReportLine, 1, bbs.clock()),
      "");
  EXPECT_EQ(std::distance(fs::directory_iterator(bbs.path() / "BBS" / "DISPLAY"),
                          fs::directory_iterator()),
            1);
}

// A report that is a pipe whose reader goes away fails as a write, not as a crash.
TEST(ReportFaults, ReportPipeClosedByItsReader) {
  BbsDirectory bbs;
  bbs.WriteConfiguration("001");
  bbs.Write("ACTIVITY.001", ManyUploadsLog());
  const fs::path report = bbs.path() / "NEWUP.BBS";
  ASSERT_EQ(mkfifo(report.c_str(), 0644), 0);
  // The reader opens the pipe when kestra does and leaves without reading.
  std::thread reader([&] { close(open(report.c_str(), O_RDONLY)); });
  const ProcessResult result = bbs.Run();
  reader.join();
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.err,
            "kestra: KESTRA could not write NEWUP.BBS (cannot write 'NEWUP.BBS': Broken pipe)\n");
  EXPECT_EQ(
      CheckOneNewEntry("", bbs.Read("KESTRA.ERR"), "KESTRA could not write NEWUP.BBS", bbs.clock()),
      "");
}

// The disk fills while the report is written: the earlier report, which still fits, stays as it
// was, and the part of the new one that fitted is removed. A report of several write blocks
// (256 KiB each) is written by a thread of its own; the disk fills in its last block, which only
// the close waits for.
TEST(ReportFaults, DiskFullInTheMiddleOfTheReport) {
  static const struct {
    const char* name;
    int uploads;       // of about 80 bytes in the report
    bool fillsInLastPage;  // the disk is filled to leave room for all of the report but its last
                           // page; else it is the 128 KiB file system that fills
  } cases[] = {
      {"in the first block", 3000, false},
      {"in the last block of several", 14000, true},
  };
  for (const auto& c : cases) {
    BbsDirectory bbs;
    bbs.WriteConfiguration("001");
    std::vector<std::string> lines(c.uploads, LogUploadLine("GAMES12.ZIP", 3));
    bbs.Write("ACTIVITY.001", LogCall("JANE Q DOE", lines));
    bbs.Run();
    const uintmax_t reportSize = fs::file_size(bbs.path() / "NEWUP.BBS");
    fs::remove(bbs.path() / "NEWUP.BBS");
    bbs.Write("KESTRA.DAT", "SMALL\\NEWUP\r\n001\r\n");
    bbs.Write("KESTRA.ERR", kEarlierEntries);
    SmallFileSystem small(bbs.path() / "SMALL", c.fillsInLastPage ? "2m" : "128k");
    if (!small.mounted()) GTEST_SKIP() << "mounting a small tmpfs needs root";
    const std::string earlier = "report of an earlier run\r\n";
    bbs.Write("SMALL/NEWUP.BBS", earlier);
    if (c.fillsInLastPage) {
      ASSERT_GT(reportSize % (256 * 1024), 4096u) << "the last page not in the last block";
      FillUpTo(bbs.path() / "SMALL", static_cast<unsigned long>((reportSize - 1) / 4096));
    }
    const ProcessResult result = bbs.Run();
    EXPECT_EQ(result.exitStatus, 1) << c.name;
    EXPECT_EQ(result.err,
              "kestra: KESTRA could not write SMALL\\NEWUP.BBS (cannot write 'SMALL/NEWUP.BBS': "
              "No space left on device)\n")
        << c.name;
    EXPECT_EQ(CheckOneNewEntry(kEarlierEntries, bbs.Read("KESTRA.ERR"),
                               "KESTRA could not write SMALL\\NEWUP.BBS", bbs.clock()),
              "")
        << c.name;
    EXPECT_EQ(bbs.Read("SMALL/NEWUP.BBS"), earlier) << c.name;
    fs::remove(bbs.path() / "SMALL" / "FILLER");
    EXPECT_EQ(bbs.Names("SMALL"), std::vector<std::string>{"NEWUP.BBS"}) << c.name;
    // With room again, the next run writes the whole report.
    fs::remove(bbs.path() / "ACTIVITY.001");
    bbs.Write("ACTIVITY.001", kFirstLog);
    bbs.Run();
    EXPECT_EQ(
        CheckFinishedReport(bbs.Read("SMALL/NEWUP.BBS"), kFirstLogReportLine, 1, bbs.clock()), "")
        << c.name;
  }
}

// A report that is a link: the link stays and its target gets the new report, with the target's
// permission bits; a report that is a pipe is written into the pipe.
TEST(ReportFaults, LinkPipeAndPermissionBits) {
  BbsDirectory bbs;
  bbs.WriteConfiguration("001");
  bbs.Write("ACTIVITY.001", kFirstLog);
  fs::create_directory(bbs.path() / "display");
  bbs.Write("display/today.bbs", "report of an earlier run\r\n");
  fs::permissions(bbs.path() / "display" / "today.bbs", fs::perms(0640));
  fs::create_symlink("display/today.bbs", bbs.path() / "NEWUP.BBS");
  EXPECT_EQ(bbs.Run().exitStatus, 0);
  EXPECT_FALSE(bbs.Exists("KESTRA.ERR"));
  EXPECT_EQ(fs::read_symlink(bbs.path() / "NEWUP.BBS"), "display/today.bbs");
  EXPECT_EQ(CheckFinishedReport(bbs.Read("display/today.bbs"), kFirstLogReportLine, 1, bbs.clock()),
            "");
  EXPECT_EQ(fs::status(bbs.path() / "display" / "today.bbs").permissions(), fs::perms(0640));
  EXPECT_EQ(bbs.Names("display"), std::vector<std::string>{"today.bbs"});

  fs::remove(bbs.path() / "NEWUP.BBS");
  const fs::path pipe = bbs.path() / "NEWUP.BBS";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
  std::string received;
  std::thread reader([&] {
    std::ifstream in(pipe, std::ios::binary);
    received.assign(std::istreambuf_iterator<char>(in), {});
  });
  const ProcessResult result = bbs.Run();
  reader.join();
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_FALSE(bbs.Exists("KESTRA.ERR"));
  EXPECT_EQ(CheckFinishedReport(received, kFirstLogReportLine, 1, bbs.clock()), "");
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(pipe)));
}

// A report that would be one of the run's own files is refused before anything is written: the
// file keeps its bytes, and the run logs that the report could not be written.
TEST(ReportFaults, ReportOverOneOfTheRunsOwnFiles) {
  static const struct {
    const char* name;
    const char* configuration;
    std::function<void(BbsDirectory&)> setUp;
    const char* file;  // the file that must keep its bytes
    const char* message;
  } cases[] = {
      {"an activity log", "ACTIVITY\r\n001,BBS\r\n",
       [](BbsDirectory& d) { d.Write("ACTIVITY.BBS", kFirstLog); }, "ACTIVITY.BBS",
       "KESTRA could not write ACTIVITY.BBS"},
      {"an activity log named in another case", "activity\r\n001\r\nbbs\r\n",
       [](BbsDirectory& d) { d.Write("Activity.Bbs", kFirstLog); }, "Activity.Bbs",
       "KESTRA could not write activity.BBS"},
      {"KESTRA.DAT", "NEWUP\r\n001\r\n",
       [](BbsDirectory& d) { fs::create_symlink("KESTRA.DAT", d.path() / "NEWUP.BBS"); },
       "KESTRA.DAT", "KESTRA could not write NEWUP.BBS"},
      {"KESTRA.EXC", "NEWUP\r\n001\r\n",
       [](BbsDirectory& d) {
         fs::create_hard_link(d.path() / "KESTRA.EXC", d.path() / "NEWUP.BBS");
       },
       "KESTRA.EXC", "KESTRA could not write NEWUP.BBS"},
      {"a log that is a link to the report", "NEWUP\r\n001,002\r\n",
       [](BbsDirectory& d) {
         d.Write("NEWUP.BBS", kFirstLog);
         fs::create_symlink("NEWUP.BBS", d.path() / "ACTIVITY.002");
       },
       "NEWUP.BBS", "KESTRA could not write NEWUP.BBS"},
  };
  for (const auto& c : cases) {
    BbsDirectory bbs;
    bbs.WriteConfiguration("001");
    bbs.Write("KESTRA.DAT", c.configuration);
    bbs.Write("ACTIVITY.001", kFirstLog);
    bbs.Write("KESTRA.ERR", kEarlierEntries);
    c.setUp(bbs);
    const std::string before = bbs.Read(c.file);
    const std::vector<std::string> names = bbs.Names();
    const ProcessResult result = bbs.Run();
    EXPECT_EQ(result.signal, 0) << c.name;
    EXPECT_EQ(CheckOneNewEntry(kEarlierEntries, bbs.Read("KESTRA.ERR"), c.message, bbs.clock()), "")
        << c.name;
    EXPECT_EQ(bbs.Read(c.file), before) << c.name;
    EXPECT_EQ(bbs.Names(), names) << c.name;
  }
  // The error log: its earlier entries stay and the refusal is appended to them.
  BbsDirectory bbs;
  bbs.WriteConfiguration("001");
  bbs.Write("ACTIVITY.001", kFirstLog);
  bbs.Write("KESTRA.ERR", kEarlierEntries);
  fs::create_symlink("KESTRA.ERR", bbs.path() / "NEWUP.BBS");
  bbs.Run();
  EXPECT_EQ(CheckOneNewEntry(kEarlierEntries, bbs.Read("KESTRA.ERR"),
                             "KESTRA could not write NEWUP.BBS", bbs.clock()),
            "");
}

// Runs that overlap in one directory each write a whole report of their own, and the report
// left is a whole one.
TEST(ReportFaults, OverlappingRunsLeaveAWholeReport) {
  constexpr int kRuns = 20;
  BbsDirectory bbs;
  bbs.WriteConfiguration("001");
  bbs.Write("ACTIVITY.001", ManyUploadsLog());
  bbs.Write("NEWUP.BBS", "report of an earlier run\r\n");
  RunClock clock;
  std::vector<std::unique_ptr<KestraProcess>> runs;
  for (int i = 0; i < kRuns; ++i) runs.push_back(std::make_unique<KestraProcess>(bbs.path()));
  for (auto& run : runs) {
    const ProcessResult result = run->Wait();
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.err, "");
  }
  std::string lines;
  for (int i = 0; i < 3000; ++i) lines += ReportUploadLine("GAMES12.ZIP", "JANE Q DOE", "JANE");
  EXPECT_EQ(CheckFinishedReport(bbs.Read("NEWUP.BBS"), lines, 3000, clock), "");
  EXPECT_FALSE(bbs.Exists("KESTRA.ERR"));
  EXPECT_EQ(bbs.FilesBeside("NEWUP.BBS"), std::vector<std::string>{});
}

}  // namespace
}  // namespace kestra::faults
