// Every way a run can end leaves KESTRA.ERR's earlier entries as they were, and the report either
// the complete new one or, whenever the run fails, the earlier one byte for byte (or none, when
// there was none); no temporary file is left beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "faults/bbs_directory.h"
#include "support/failure_cases.h"

namespace kestra::faults {
namespace {

const std::string kOldReport = "report of an earlier run\r\n";

// Runs the built kestra in bbs, KESTRA.ERR holding the earlier entries and NEWUP.BBS the earlier
// report (or none): the same entries stay, and the new one when message is not "".
ProcessResult RunAfterEarlierEntries(BbsDirectory& bbs, std::string_view message,
                                     const std::string& name) {
  const ProcessResult result = bbs.Run();
  const std::string log = bbs.Read("KESTRA.ERR");
  if (message.empty()) {
    EXPECT_EQ(log, kEarlierEntries) << name;
  } else {
    EXPECT_EQ(CheckOneNewEntry(kEarlierEntries, log, message, bbs.clock()), "") << name;
  }
  EXPECT_EQ(result.out, "") << name;
  EXPECT_EQ(bbs.FilesBeside("NEWUP.BBS"), std::vector<std::string>{}) << name;
  return result;
}

TEST(NothingLost, EachEndKeepsEarlierEntriesAndTheEarlierOrTheWholeNewReport) {
  for (const bool earlierReport : {true, false}) {
    const std::string after = earlierReport ? "" : ", no earlier report";
    // A finished run writes the whole new report.
    {
      BbsDirectory bbs;
      bbs.Write("KESTRA.ERR", kEarlierEntries);
      if (earlierReport) bbs.Write("NEWUP.BBS", kOldReport);
      bbs.WriteConfiguration("001");
      bbs.Write("ACTIVITY.001", kFirstLog);
      const ProcessResult result = RunAfterEarlierEntries(bbs, "", "finished run" + after);
      EXPECT_EQ(result.exitStatus, 0) << "finished run" << after;
      EXPECT_EQ(result.err, "") << "finished run" << after;
      EXPECT_EQ(CheckFinishedReport(bbs.Read("NEWUP.BBS"), kFirstLogReportLine, 1, bbs.clock()), "")
          << "finished run" << after;
    }
    // A failed one leaves the earlier report as it was, or none.
    for (const testing::FailureCase& c : testing::FailureCases()) {
      const std::string name = c.name + after;
      BbsDirectory bbs;
      testing::WriteFailureBase(bbs.path());
      c.setUp(bbs.path());
      bbs.Write("KESTRA.ERR", kEarlierEntries);
      if (earlierReport) bbs.Write("NEWUP.BBS", kOldReport);
      const ProcessResult result = RunAfterEarlierEntries(bbs, c.message, name);
      EXPECT_EQ(result.exitStatus, 1) << name;
      EXPECT_EQ(result.err,
                c.warnings + "kestra: " + c.message + " (" + c.CauseIn("", bbs.path()) + ")\n")
          << name;
      if (earlierReport) {
        EXPECT_EQ(bbs.Read("NEWUP.BBS"), kOldReport) << name;
      } else {
        EXPECT_FALSE(bbs.Exists("NEWUP.BBS")) << name;
      }
    }
  }
}

TEST(NothingLost, MissingReportDirectoryCreatesNothing) {
  BbsDirectory bbs;
  bbs.WriteConfiguration("001");
  bbs.Write("KESTRA.DAT", "NOSUCH\\NEWUP\r\n001\r\n");
  bbs.Write("ACTIVITY.001", kFirstLog);
  const ProcessResult result = bbs.Run();
  EXPECT_EQ(result.exitStatus, 1);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(bbs.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names,
            (std::vector<std::string>{"ACTIVITY.001", "KESTRA.DAT", "KESTRA.ERR", "KESTRA.EXC"}));
}

}  // namespace
}  // namespace kestra::faults
