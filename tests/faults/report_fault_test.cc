// The report file on a full device, as a directory, and in a subdirectory named as on MS-DOS.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>

#include "faults/bbs_directory.h"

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
  } cases[] = {
      {"full device, failing at the close", false, kFirstLog},
      {"full device, failing inside the log", false, ManyUploadsLog()},
      {"report a directory", true, kFirstLog},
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
    EXPECT_EQ(result.exitStatus, 0) << c.name;
    EXPECT_EQ(result.out, "") << c.name;
    EXPECT_EQ(result.err, "") << c.name;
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
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(
      CheckOneNewEntry("", bbs.Read("KESTRA.ERR"), "KESTRA could not write NEWUP.BBS", bbs.clock()),
      "");
}

}  // namespace
}  // namespace kestra::faults
