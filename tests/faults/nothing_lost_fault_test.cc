// Every way a run can end leaves KESTRA.ERR's earlier entries as they were, and the report either
// the complete new one or, whenever the run fails, the earlier one byte for byte (or none, when
// there was none); no temporary file is left beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "faults/bbs_directory.h"

namespace kestra::faults {
namespace {

const std::string kOldReport = "report of an earlier run\r\n";
const std::string kSecondLogStart = "Wildcat! activity log, node 2\r\n" +
                                    LogCall("BOB SMITH", {LogUploadLine("QMODEM.ZIP", 12)}) +
                                    "09:40 SUE LEE [DALLAS, TX] 12/23/26\r\n";

enum class ReportAfter { Untouched, Finished };

TEST(NothingLost, EachEndKeepsEarlierEntriesAndTheEarlierOrTheWholeNewReport) {
  static const struct {
    const char* name;
    std::function<void(BbsDirectory&)> setUp;
    const char* message;  // the new entry's message, or "" for none
    ReportAfter report;
    std::string lines;  // the upload lines of a finished report
  } cases[] = {
      {"finished run",
       [](BbsDirectory& d) {
         d.WriteConfiguration("001");
         d.Write("ACTIVITY.001", kFirstLog);
       },
       "", ReportAfter::Finished, kFirstLogReportLine},
      {"no exclusion list",
       [](BbsDirectory& d) {
         d.WriteConfiguration("001");
         std::filesystem::remove(d.path() / "KESTRA.EXC");
       },
       "KESTRA.EXC not found", ReportAfter::Untouched, ""},
      {"empty exclusion list",
       [](BbsDirectory& d) {
         d.WriteConfiguration("001");
         d.Write("KESTRA.EXC", "");
       },
       "KESTRA.EXC not found", ReportAfter::Untouched, ""},
      {"no configuration",
       [](BbsDirectory& d) {
         d.WriteConfiguration("001");
         std::filesystem::remove(d.path() / "KESTRA.DAT");
       },
       "KESTRA.DAT not found", ReportAfter::Untouched, ""},
      {"empty configuration",
       [](BbsDirectory& d) {
         d.WriteConfiguration("001");
         d.Write("KESTRA.DAT", "");
       },
       "KESTRA.DAT is missing [path][filename]", ReportAfter::Untouched, ""},
      {"report path beginning with 0",
       [](BbsDirectory& d) {
         d.WriteConfiguration("001");
         d.Write("KESTRA.DAT", "0NEWUP\r\n001\r\n");
       },
       "KESTRA.DAT is missing [path][filename]", ReportAfter::Untouched, ""},
      {"no extensions",
       [](BbsDirectory& d) {
         d.WriteConfiguration("001");
         d.Write("KESTRA.DAT", "NEWUP\r\n");
       },
       "KESTRA.DAT is missing ACTIVITY log extension(s)", ReportAfter::Untouched, ""},
      {"report directory missing",
       [](BbsDirectory& d) {
         d.WriteConfiguration("001");
         d.Write("KESTRA.DAT", "NOSUCH\\NEWUP\r\n001\r\n");
         d.Write("ACTIVITY.001", kFirstLog);
       },
       "KESTRA could not write NOSUCH\\NEWUP.BBS", ReportAfter::Untouched, ""},
      {"second log missing",
       [](BbsDirectory& d) {
         d.WriteConfiguration("001,002");
         d.Write("ACTIVITY.001", kFirstLog);
       },
       "KESTRA could not find ACTIVITY.002", ReportAfter::Untouched, ""},
      {"second log empty",
       [](BbsDirectory& d) {
         d.WriteConfiguration("001,002");
         d.Write("ACTIVITY.001", kFirstLog);
         d.Write("ACTIVITY.002", "");
       },
       "KESTRA could not find ACTIVITY.002", ReportAfter::Untouched, ""},
      {"second log a directory",
       [](BbsDirectory& d) {
         d.WriteConfiguration("001,002");
         d.Write("ACTIVITY.001", kFirstLog);
         std::filesystem::create_directory(d.path() / "ACTIVITY.002");
       },
       "KESTRA could not find ACTIVITY.002", ReportAfter::Untouched, ""},
      {"line of 32768 bytes inside a call",
       [](BbsDirectory& d) {
         d.WriteConfiguration("001,002");
         d.Write("ACTIVITY.001", kFirstLog);
         d.Write("ACTIVITY.002", kSecondLogStart + std::string(32768, 'x') + "\r\n" +
                                     LogUploadLine("NEVER.ZIP", 1) + "\r\n");
       },
       "KESTRA could not read ACTIVITY.002", ReportAfter::Untouched, ""},
      {"line of 32768 bytes between calls",
       [](BbsDirectory& d) {
         d.WriteConfiguration("001,002");
         d.Write("ACTIVITY.001", kFirstLog);
         d.Write("ACTIVITY.002", LogCall("BOB SMITH", {LogUploadLine("QMODEM.ZIP", 12)}) +
                                     std::string(32768, 'x') + "\r\n" +
                                     LogCall("SUE LEE", {LogUploadLine("NEVER.ZIP", 1)}));
       },
       "KESTRA could not read ACTIVITY.002", ReportAfter::Untouched, ""},
      {"line of 32768 bytes before the first call",
       [](BbsDirectory& d) {
         d.WriteConfiguration("001,002");
         d.Write("ACTIVITY.001", kFirstLog);
         d.Write("ACTIVITY.002", "node 2\r\n" + std::string(32768, 'x') + "\r\n" +
                                     LogCall("SUE LEE", {LogUploadLine("NEVER.ZIP", 1)}));
       },
       "KESTRA could not find ACTIVITY.002", ReportAfter::Untouched, ""},
  };
  for (const auto& c : cases) {
    for (const bool earlierReport : {true, false}) {
      const std::string name = std::string(c.name) + (earlierReport ? "" : ", no earlier report");
      BbsDirectory bbs;
      bbs.Write("KESTRA.ERR", kEarlierEntries);
      if (earlierReport) bbs.Write("NEWUP.BBS", kOldReport);
      c.setUp(bbs);
      const ProcessResult result = bbs.Run();
      EXPECT_EQ(result.exitStatus, 0) << name;
      EXPECT_EQ(result.out, "") << name;
      EXPECT_EQ(result.err, "") << name;
      const std::string log = bbs.Read("KESTRA.ERR");
      if (std::string(c.message).empty()) {
        EXPECT_EQ(log, kEarlierEntries) << name;
      } else {
        EXPECT_EQ(CheckOneNewEntry(kEarlierEntries, log, c.message, bbs.clock()), "") << name;
      }
      EXPECT_EQ(bbs.FilesBeside("NEWUP.BBS"), std::vector<std::string>{}) << name;
      if (c.report == ReportAfter::Finished) {
        EXPECT_EQ(CheckFinishedReport(bbs.Read("NEWUP.BBS"), c.lines, 1, bbs.clock()), "") << name;
      } else if (earlierReport) {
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
  EXPECT_EQ(result.exitStatus, 0);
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
