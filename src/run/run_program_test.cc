#include "run/run.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "run/stop_signal.h"
#include "support/run_fixture.h"

namespace kestra {
namespace {

using testing::CrLfLines;
using testing::ErrorEntry;
using testing::RunFixture;

void WriteBbs(RunFixture& f) {
  f.dir.Write("KESTRA.EXC", "3\r\n\r\n");
  f.dir.Write("KESTRA.DAT", "NEWUP\r\n001\r\n");
  f.dir.Write("ACTIVITY.001", CrLfLines({"14:32 JANE Q DOE [ANYTOWN, USA] 08/15/91",
                                         "      * File [GAMES12.ZIP] UPLOADED (Area 5)",
                                         "15:01 Time on 27 min, 33 remaining."}));
}

TEST(RunProgramTest, FooterCarriesTheStartTimeAndHeaderTheCurrentDate) {
  RunFixture f;
  WriteBbs(f);
  int readings = 0;
  f.context.clock = [&] {
    ++readings;
    return readings == 1 ? LocalTime{2026, 12, 23, 23, 59, 59, 60}
                         : LocalTime{2026, 12, 24, 0, 10, 0, 0};
  };
  EXPECT_EQ(f.RunOnce(), 0);
  const std::string report = f.dir.Read("NEWUP.BBS");
  EXPECT_NE(report.find("uploaded on 12-24-26 to:"), std::string::npos);
  EXPECT_NE(report.find("uploaded today as of 12:00am\r\n"), std::string::npos);
}

TEST(RunProgramTest, StopSignalClosesFilesAndLogsTheStop) {
  RunFixture f;
  WriteBbs(f);
  f.dir.Write("KESTRA.ERR", "earlier\r\n");
  stopSignal = SIGTERM;
  const int result = f.RunOnce();
  stopSignal = 0;
  EXPECT_EQ(result, SIGTERM);
  EXPECT_EQ(f.dir.Read("KESTRA.ERR"), "earlier\r\n" + ErrorEntry("KESTRA was stopped by SIGTERM"));
  const std::string report = f.dir.Read("NEWUP.BBS");
  EXPECT_TRUE(report.starts_with("@CLS@ @NOSTOP@\r\n"));
  EXPECT_EQ(report.size(), 249u);  // the header, written out before the stop
}

TEST(RunProgramTest, EarlierRunsLeaveNoTrace) {
  // Two runs in a row give the same report: nothing survives from one run to the next.
  RunFixture f;
  WriteBbs(f);
  EXPECT_EQ(f.RunOnce(), 0);
  const std::string first = f.dir.Read("NEWUP.BBS");
  EXPECT_EQ(f.RunOnce(), 0);
  EXPECT_EQ(f.dir.Read("NEWUP.BBS"), first);
  EXPECT_FALSE(f.dir.Exists("KESTRA.ERR"));
}

}  // namespace
}  // namespace kestra
