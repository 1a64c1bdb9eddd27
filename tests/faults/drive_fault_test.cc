// A ReportPath on a DOS drive: KESTRA_DRIVE_<letter> names the drive's host directory, and a
// drive without one fails naming the variable to set.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "faults/bbs_directory.h"

namespace kestra::faults {
namespace {

namespace fs = std::filesystem;

using Environment = std::vector<std::pair<std::string, std::string>>;

// Directories are found whatever their case: WILDCAT\DISPLAY in the path leads to wildcat/Display
// on the host. The new file's own name keeps the case it was given, so "newup" becomes newup.BBS.
// The drive letter may be lower case while the variable's name stays upper case, and a path
// without a backslash after the colon starts at the drive's root.
TEST(Drives, MappedDriveHoldsTheReport) {
  static const struct {
    const char* name;
    const char* reportPath;
    const char* variable;
    const char* mapping;  // DRIVE/ stands for the drive directory's absolute path
    const char* written;  // the report, relative to the drive directory
  } cases[] = {
      {"path on C:", "C:\\WILDCAT\\DISPLAY\\NEWUP", "KESTRA_DRIVE_C", "DRIVE/",
       "wildcat/Display/NEWUP.BBS"},
      {"lower-case letter", "c:\\wildcat\\display\\newup", "KESTRA_DRIVE_C", "DRIVE",
       "wildcat/Display/newup.BBS"},
      {"drive root without a backslash", "C:NEWUP", "KESTRA_DRIVE_C", "DRIVE", "NEWUP.BBS"},
      {"drive root with a backslash", "D:\\NEWUP", "KESTRA_DRIVE_D", "DRIVE", "NEWUP.BBS"},
      {"mapping relative to the working directory", "E:\\WILDCAT\\NEWUP", "KESTRA_DRIVE_E", "drive",
       "wildcat/NEWUP.BBS"},
  };
  for (const auto& c : cases) {
    BbsDirectory bbs;
    bbs.WriteConfiguration("001");
    bbs.Write("KESTRA.DAT", std::string(c.reportPath) + "\r\n001\r\n");
    bbs.Write("ACTIVITY.001", kFirstLog);
    const fs::path drive = bbs.path() / "drive";
    // Made in mixed case on purpose: a path taken over letter by letter would not find them on a
    // case-sensitive file system.
    fs::create_directories(drive / "wildcat" / "Display");
    std::string mapping = c.mapping;
    // The comparison is case-sensitive. "DRIVE/" becomes the absolute path with a slash at its
    // end, while "drive" is passed on unchanged and tests a relative mapping.
    if (mapping.starts_with("DRIVE")) mapping.replace(0, 5, drive.string());
    // Counts the direct entries only. The report goes below drive, so the count must be the same
    // after the run.
    const auto before = std::distance(fs::directory_iterator(bbs.path()), {});
    // KESTRA_DRIVE_Z points to a directory that does not exist, and must not disturb a report on
    // another drive.
    const ProcessResult result =
        bbs.Run(ErrorOutput::Captured,
                Invocation{{}, Environment{{c.variable, mapping}, {"KESTRA_DRIVE_Z", "/nowhere"}}});
    EXPECT_EQ(result.exitStatus, 0) << c.name;
    EXPECT_EQ(result.err, "") << c.name;
    EXPECT_FALSE(bbs.Exists("KESTRA.ERR")) << c.name;
    EXPECT_EQ(CheckFinishedReport(bbs.Read("drive/" + std::string(c.written)), kFirstLogReportLine,
                                  1, bbs.clock()),
              "")
        << c.name;
    // Nothing else written, and no directory named after the drive.
    EXPECT_EQ(std::distance(fs::directory_iterator(bbs.path()), {}), before) << c.name;
  }
}

// A mapping for drive D does not serve drive C, and an empty value counts as no mapping; both rows
// get the same advice. Once a mapping exists, the message shows the host path instead, with the
// DOS names as written because there is no directory to match them against.
TEST(Drives, DriveWithoutAMappingNamesTheVariable) {
  static const struct {
    const char* name;
    Environment environment;
    const char* cause;
  } cases[] = {
      {"no variable",
       {{"KESTRA_DRIVE_D", "/tmp"}},
       "cannot create 'C:\\WILDCAT\\DISPLAY\\NEWUP.BBS': drive C: has no host directory: set "
       "KESTRA_DRIVE_C"},
      {"empty variable",
       {{"KESTRA_DRIVE_C", ""}},
       "cannot create 'C:\\WILDCAT\\DISPLAY\\NEWUP.BBS': drive C: has no host directory: set "
       "KESTRA_DRIVE_C"},
      {"mapped to a missing directory",
       {{"KESTRA_DRIVE_C", "missing"}},
       "cannot create 'missing/WILDCAT/DISPLAY/NEWUP.BBS': No such file or directory"},
  };
  for (const auto& c : cases) {
    BbsDirectory bbs;
    bbs.WriteConfiguration("001");
    bbs.Write("KESTRA.DAT", "C:\\WILDCAT\\DISPLAY\\NEWUP\r\n001\r\n");
    bbs.Write("ACTIVITY.001", kFirstLog);
    const ProcessResult result = bbs.Run(ErrorOutput::Captured, Invocation{{}, c.environment});
    EXPECT_EQ(result.exitStatus, 1) << c.name;
    EXPECT_EQ(result.err, "kestra: KESTRA could not write C:\\WILDCAT\\DISPLAY\\NEWUP.BBS (" +
                              std::string(c.cause) + ")\n")
        << c.name;
    // The error log's message is the same in all three rows; the cause appears only in the error
    // output.
    EXPECT_EQ(
        CheckOneNewEntry("", bbs.Read("KESTRA.ERR"),
                         "KESTRA could not write C:\\WILDCAT\\DISPLAY\\NEWUP.BBS", bbs.clock()),
        "")
        << c.name;
    // "C:" is a valid directory name on Linux, so a drive taken for a plain path component could
    // have left one here.
    EXPECT_FALSE(bbs.Exists("C:")) << c.name;
  }
}

}  // namespace
}  // namespace kestra::faults
