// KESTRA_CLOCK: the time a run's clock reads in place of the system clock, or a refusal.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/local_time.h"
#include "faults/bbs_directory.h"
#include "faults/bbs_files.h"
#include "support/report_oracle.h"

namespace kestra::faults {
namespace {

namespace fs = std::filesystem;

// The report, the error log and --check's report date take the time set, whatever the system
// clock (or libfaketime) reads.
TEST(ClockSetting, TheRunsStampsAreTheTimeSet) {
  BbsDirectory bbs;
  bbs.WriteConfiguration("001");
  bbs.Write("ACTIVITY.001", kFirstLog);
  const ProcessResult result =
      bbs.Run(ErrorOutput::Captured, Invocation{{}, {{kClockVariable, "2027-01-05 08:07:00"}}});
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(bbs.Read("NEWUP.BBS"),
            ReportHeader("01-05-27") + kFirstLogReportLine + testing::ReportFooter(1, "8:07am"));
  const ProcessResult check = bbs.Run(
      ErrorOutput::Captured, Invocation{{"--check"}, {{kClockVariable, "2027-01-05 08:07:00"}}});
  EXPECT_NE(check.out.find("\nReport date: 01-05-27, the day of the run"), std::string::npos)
      << check.out;
  fs::remove(bbs.path() / "ACTIVITY.001");
  const ProcessResult failed =
      bbs.Run(ErrorOutput::Captured, Invocation{{}, {{kClockVariable, "2027-01-05 20:59:00"}}});
  EXPECT_EQ(failed.exitStatus, 1);
  EXPECT_EQ(bbs.Read("KESTRA.ERR").substr(0, 28), "01-05-27      8:59pm        ");
}

// A setting that names no time is refused before any file is touched.
TEST(ClockSetting, ATextThatIsNoTimeIsRefused) {
  for (const char* setting : {"tomorrow", "2027-02-30 08:07:00", "2027-01-05 8:07:00"}) {
    BbsDirectory bbs;
    bbs.WriteConfiguration("001");
    bbs.Write("ACTIVITY.001", kFirstLog);
    const ProcessResult result =
        bbs.Run(ErrorOutput::Captured, Invocation{{}, {{kClockVariable, setting}}});
    EXPECT_EQ(result.exitStatus, 2) << setting;
    EXPECT_EQ(result.err, std::string("kestra: KESTRA_CLOCK=") + setting +
                              ": not a time (YYYY-MM-DD HH:MM:SS)\n");
    EXPECT_FALSE(bbs.Exists("NEWUP.BBS")) << setting;
    EXPECT_FALSE(bbs.Exists("KESTRA.ERR")) << setting;
  }
}

}  // namespace
}  // namespace kestra::faults
