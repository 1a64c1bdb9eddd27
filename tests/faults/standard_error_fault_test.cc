// What a failed run tells on standard error once it has ended: the message it logged and the
// cause, the line about KESTRA.ERR when that cannot be written too, control bytes escaped.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "faults/bbs_directory.h"

namespace kestra::faults {
namespace {

namespace fs = std::filesystem;

const std::string kLongLine(32768, 'x');

// Every failure message, with KESTRA.ERR a directory: exit status 1, the failure's line, then
// the error log's.
TEST(StandardError, EveryFailureWithTheErrorLogUnwritable) {
  static const struct {
    const char* name;
    std::function<void(BbsDirectory&)> setUp;
    const char* line;
  } cases[] = {
      {"no exclusion list", [](BbsDirectory& d) { fs::remove(d.path() / "KESTRA.EXC"); },
       "KESTRA.EXC not found (cannot open 'KESTRA.EXC': No such file or directory)"},
      {"no configuration", [](BbsDirectory& d) { fs::remove(d.path() / "KESTRA.DAT"); },
       "KESTRA.DAT not found (cannot open 'KESTRA.DAT': No such file or directory)"},
      {"configuration a directory",
       [](BbsDirectory& d) {
         fs::remove(d.path() / "KESTRA.DAT");
         fs::create_directory(d.path() / "kestra.dat");
       },
       "KESTRA.DAT not found (cannot open 'kestra.dat': Is a directory)"},
      {"empty configuration", [](BbsDirectory& d) { d.Write("KESTRA.DAT", ""); },
       "KESTRA.DAT is missing [path][filename] (cannot read 'KESTRA.DAT': read past the end of "
       "the data)"},
      {"report path beginning with 0",
       [](BbsDirectory& d) { d.Write("KESTRA.DAT", "0\r\n001\r\n"); },
       "KESTRA.DAT is missing [path][filename] ('KESTRA.DAT': the report path on line 1 begins "
       "with 0)"},
      {"no extensions", [](BbsDirectory& d) { d.Write("KESTRA.DAT", "NEWUP\r\n"); },
       "KESTRA.DAT is missing ACTIVITY log extension(s) (cannot read 'KESTRA.DAT': read past the "
       "end of the data)"},
      {"report directory missing",
       [](BbsDirectory& d) { d.Write("KESTRA.DAT", "DISPLAY\\NEWUP\r\n001\r\n"); },
       "KESTRA could not write DISPLAY\\NEWUP.BBS (cannot create 'DISPLAY/NEWUP.BBS': No such "
       "file or directory)"},
      {"log missing", [](BbsDirectory& d) { fs::remove(d.path() / "ACTIVITY.001"); },
       "KESTRA could not find ACTIVITY.001 (cannot open 'ACTIVITY.001': No such file or "
       "directory)"},
      {"long line in a call",
       [](BbsDirectory& d) {
         d.Write("ACTIVITY.001",
                 "08:14 JANE DOE [ANYTOWN, USA] 12/23/26\r\n08:15 Chat\r\n" + kLongLine);
       },
       "KESTRA could not read ACTIVITY.001 (cannot read 'ACTIVITY.001': line longer than 32767 "
       "bytes)"},
  };
  for (const auto& c : cases) {
    BbsDirectory bbs;
    bbs.WriteConfiguration("001");
    bbs.Write("ACTIVITY.001", kFirstLog);
    c.setUp(bbs);
    fs::create_directory(bbs.path() / "KESTRA.ERR");
    const ProcessResult result = bbs.Run();
    EXPECT_EQ(result.signal, 0) << c.name;
    EXPECT_EQ(result.exitStatus, 1) << c.name;
    EXPECT_EQ(result.out, "") << c.name;
    EXPECT_EQ(result.err, "kestra: " + std::string(c.line) +
                              "\nkestra: cannot write the error log: 'KESTRA.ERR': Is a "
                              "directory\n")
        << c.name;
  }
}

// Text from the configuration reaches standard error escaped, and KESTRA.ERR as it was read.
TEST(StandardError, ControlBytesAreEscaped) {
  BbsDirectory bbs;
  bbs.WriteConfiguration(
      "\x1b]2;owned\x07\x9b"
      "31m");
  const ProcessResult result = bbs.Run();
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.err,
            "kestra: KESTRA could not find ACTIVITY.\\x1B]2;owned\\x07\\x9B31m (cannot open "
            "'ACTIVITY.\\x1B]2;owned\\x07\\x9B31m': No such file or directory)\n");
  EXPECT_EQ(CheckOneNewEntry("", bbs.Read("KESTRA.ERR"),
                             "KESTRA could not find ACTIVITY.\x1b]2;owned\x07\x9b"
                             "31m",
                             bbs.clock()),
            "");
}

// A finished run with output that is no terminal prints nothing and exits 0.
TEST(StandardError, FinishedRunIsSilent) {
  BbsDirectory bbs;
  bbs.WriteConfiguration("001");
  bbs.Write("ACTIVITY.001", kFirstLog);
  const ProcessResult result = bbs.Run();
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(CheckFinishedReport(bbs.Read("NEWUP.BBS"), kFirstLogReportLine, 1, bbs.clock()), "");
}

}  // namespace
}  // namespace kestra::faults
