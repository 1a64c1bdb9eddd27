// The report file on a full device, as a directory, and in a subdirectory named as on MS-DOS.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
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

// A file system of 128 KiB, mounted for one test; unmounted at the end.
class SmallFileSystem {
 public:
  explicit SmallFileSystem(const fs::path& where) : where_(where) {
    fs::create_directory(where_);
    mounted_ = mount("tmpfs", where_.c_str(), "tmpfs", 0, "size=128k") == 0;
  }
  ~SmallFileSystem() {
    if (mounted_) umount2(where_.c_str(), MNT_DETACH);
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;
  bool mounted() const { return mounted_; }

 private:
  fs::path where_;
  bool mounted_ = false;
};

// The disk fills while the report is written: the report keeps every byte that fitted.
TEST(ReportFaults, DiskFullInTheMiddleOfTheReport) {
  BbsDirectory bbs;
  bbs.WriteConfiguration("001");
  bbs.Write("KESTRA.DAT", "SMALL\\NEWUP\r\n001\r\n");
  bbs.Write("ACTIVITY.001", ManyUploadsLog());
  bbs.Write("KESTRA.ERR", kEarlierEntries);
  SmallFileSystem small(bbs.path() / "SMALL");
  if (!small.mounted()) GTEST_SKIP() << "mounting a small tmpfs needs root";
  const ProcessResult result = bbs.Run();
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.err,
            "kestra: KESTRA could not write SMALL\\NEWUP.BBS (cannot write 'SMALL/NEWUP.BBS': No "
            "space left on device)\n");
  EXPECT_EQ(CheckOneNewEntry(kEarlierEntries, bbs.Read("KESTRA.ERR"),
                             "KESTRA could not write SMALL\\NEWUP.BBS", bbs.clock()),
            "");
  const std::string report = bbs.Read("SMALL/NEWUP.BBS");
  std::string lines;
  for (int i = 0; i < 3000; ++i) lines += ReportUploadLine("GAMES12.ZIP", "JANE Q DOE", "JANE");
  EXPECT_GT(report.size(), size_t{64} * 1024);
  EXPECT_LT(report.size(), lines.size());
  EXPECT_EQ(
      CheckReportPrefix(report, lines.substr(0, report.size() - ReportHeader("00-00-00").size()),
                        bbs.clock()),
      "");
}

}  // namespace
}  // namespace kestra::faults
