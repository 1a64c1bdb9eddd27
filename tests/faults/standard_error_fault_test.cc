// What a failed run tells on standard error once it has ended: the message it logged and the
// cause, the line about KESTRA.ERR when that cannot be written too, control bytes escaped.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "faults/bbs_directory.h"
#include "support/failure_cases.h"

namespace kestra::faults {
namespace {

namespace fs = std::filesystem;

// Every failure message, with KESTRA.ERR a directory: exit status 1, the failure's line, then
// the error log's.
TEST(StandardError, EveryFailureWithTheErrorLogUnwritable) {
  for (const testing::FailureCase& c : testing::FailureCases()) {
    BbsDirectory bbs;
    testing::WriteFailureBase(bbs.path());
    c.setUp(bbs.path());
    fs::create_directory(bbs.path() / "KESTRA.ERR");
    const ProcessResult result = bbs.Run();
    EXPECT_EQ(result.signal, 0) << c.name;
    EXPECT_EQ(result.exitStatus, 1) << c.name;
    EXPECT_EQ(result.out, "") << c.name;
    EXPECT_EQ(result.err, c.warnings + "kestra: " + c.message + " (" + c.CauseIn("", bbs.path()) +
                              ")\nkestra: cannot write the error log: 'KESTRA.ERR': Is a "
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
