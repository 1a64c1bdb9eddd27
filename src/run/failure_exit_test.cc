#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/platform.h"
#include "run/outcome_lines.h"
#include "support/failure_cases.h"
#include "support/run_fixture.h"

namespace kestra {
namespace {

using testing::ErrorEntry;
using testing::RunFixture;

const std::string kCall(testing::kFailureBaseLog);

TEST(FailureExitTest, EachFailureLogsItsMessage) {
  // Whenever the run fails, the earlier report stays as it was and nothing else is left.
#ifndef _WIN32
  unsetenv("KESTRA_DRIVE_C");
#endif
  for (const testing::FailureCase& c : testing::FailureCases()) {
#ifdef _WIN32
    if (c.namesADrive) continue;  // Windows takes drive letters itself.
#endif
    RunFixture f;
    testing::WriteFailureBase(f.dir.path());
    c.setUp(f.dir.path());
    f.dir.Write("NEWUP.BBS", "earlier report");
    std::vector<std::string> names = f.dir.Names();
    names.emplace_back("KESTRA.ERR");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(f.RunOnce(), 0) << c.name;
    EXPECT_EQ(f.dir.Read("KESTRA.ERR"), ErrorEntry(c.message)) << c.name;
    EXPECT_EQ(f.dir.Read("NEWUP.BBS"), "earlier report") << c.name;
    EXPECT_EQ(f.dir.Names(), names) << c.name;
    EXPECT_TRUE(f.outcome.failed) << c.name;
    EXPECT_EQ(f.outcome.message, c.message) << c.name;
    EXPECT_EQ(f.outcome.diagnostic, "") << c.name;
    EXPECT_EQ(WarningLines(f.outcome.warnings), c.warnings) << c.name;
#ifndef _WIN32  // Windows names the files its own way
    EXPECT_EQ(f.outcome.cause, c.CauseIn(f.dir.path().string() + "/", f.dir.path())) << c.name;
#endif
  }
}

// A failure after the first log's uploads were written: no report is better than part of one.
TEST(FailureExitTest, AFailedRunWritesNoReport) {
  RunFixture f;
  f.dir.Write("KESTRA.EXC", "5\r\n");
  f.dir.Write("KESTRA.DAT", "NEWUP\r\n001\r\n002\r\n");
  f.dir.Write("ACTIVITY.001", kCall);
  f.RunOnce();
  EXPECT_EQ(f.dir.Names(),
            (std::vector<std::string>{"ACTIVITY.001", "KESTRA.DAT", "KESTRA.ERR", "KESTRA.EXC"}));
  EXPECT_EQ(f.dir.Read("KESTRA.ERR"), ErrorEntry("KESTRA could not find ACTIVITY.002"));
}

TEST(FailureExitTest, EntriesAppendInOrderAndEarlierTextStays) {
  RunFixture f;
  f.dir.Write("KESTRA.ERR", "old entry\r\n\x1a");
  f.RunOnce();
  f.now = LocalTime{2026, 12, 24, 0, 0, 1, 0};
  f.dir.Write("KESTRA.EXC", "5\r\n");
  f.RunOnce();
  EXPECT_EQ(f.dir.Read("KESTRA.ERR"),
            "old entry\r\n" + ErrorEntry("KESTRA.EXC not found") +
                ErrorEntry("KESTRA.DAT not found", "12-24-26", "12:00am"));
}

TEST(FailureExitTest, DateOfTheFailureBesideTheStartTime) {
  RunFixture f;
  f.now = LocalTime{2026, 12, 23, 23, 59, 58, 0};
  f.dir.Write("KESTRA.EXC", "5\r\n");
  f.dir.Write("KESTRA.DAT", "NEWUP\r\n001\r\n");
  // The clock moves on past midnight after the start-up stamp is taken.
  int readings = 0;
  f.context.clock = [&] {
    return ++readings == 1 ? LocalTime{2026, 12, 23, 23, 59, 58, 0}
                           : LocalTime{2026, 12, 24, 0, 0, 3, 0};
  };
  f.RunOnce();
  EXPECT_EQ(f.dir.Read("KESTRA.ERR"),
            ErrorEntry("KESTRA could not find ACTIVITY.001", "12-24-26", "11:59pm"));
  EXPECT_FALSE(f.dir.Exists("NEWUP.BBS"));
}

TEST(FailureExitTest, ErrorLogThatCannotBeWrittenIsReportedApart) {
  RunFixture f;
  std::filesystem::create_directory(f.dir.path() / "KESTRA.ERR");
  EXPECT_EQ(f.RunOnce(), 0);
  EXPECT_EQ(f.outcome.diagnostic,
            "kestra: cannot write the error log: 'KESTRA.ERR': Is a directory");
  RunFixture fine;
  fine.RunOnce();
  EXPECT_EQ(fine.outcome.diagnostic, "");
}

TEST(FailureExitTest, ReportOnAFullDevice) {
  // The report's failure is what gets logged, even when another exit is being taken.
  static const struct {
    const char* name;
    const char* configuration;
  } cases[] = {
      {"fails at the finish", "NEWUP\r\n001\r\n"},
      {"fails while a missing log is logged", "NEWUP\r\n001\r\n002\r\n"},
  };
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no always-full device like /dev/full";
#endif
  for (const auto& c : cases) {
    RunFixture f;
    f.dir.Write("KESTRA.EXC", "5\r\n");
    f.dir.Write("KESTRA.DAT", c.configuration);
    f.dir.Write("ACTIVITY.001", kCall);
    std::filesystem::create_symlink("/dev/full", f.dir.path() / "NEWUP.BBS");
    EXPECT_EQ(f.RunOnce(), 0) << c.name;
    EXPECT_EQ(f.dir.Read("KESTRA.ERR"), ErrorEntry("KESTRA could not write NEWUP.BBS")) << c.name;
    EXPECT_TRUE(f.outcome.failed) << c.name;
    EXPECT_EQ(f.outcome.cause, "cannot write '" + (f.dir.path() / "NEWUP.BBS").string() +
                                   "': No space left on device")
        << c.name;
  }
}

TEST(FailureExitTest, FinishedRunTellsItsTotalAndTheReportAsFound) {
  RunFixture f;
  f.dir.Write("KESTRA.EXC", "5\r\n");
  f.dir.Write("KESTRA.DAT", "DISPLAY\\NEWUP\r\n001,001\r\n");
  f.dir.Write("ACTIVITY.001", kCall);
  std::filesystem::create_directory(f.dir.path() / "display");
  f.dir.Write("display/newup.bbs", "earlier report");
  EXPECT_EQ(f.RunOnce(), 0);
  EXPECT_FALSE(f.outcome.failed);
  EXPECT_EQ(f.outcome.message, "");
  EXPECT_EQ(f.outcome.cause, "");
  EXPECT_EQ(f.outcome.uploadTotal, 2u);
#ifdef _WIN32  // the file system matches the name as written itself
  EXPECT_EQ(f.outcome.reportName, (f.dir.path() / "DISPLAY\\NEWUP.BBS").make_preferred().string());
#else
  EXPECT_EQ(f.outcome.reportName, (f.dir.path() / "display" / "newup.bbs").string());
#endif
  EXPECT_FALSE(f.dir.Exists("KESTRA.ERR"));
}

// The report never replaces one of the run's own files: the run fails before it writes one,
// and the file is as it was.
TEST(FailureExitTest, AReportOverOneOfTheRunsFilesIsNotWritten) {
  namespace fs = std::filesystem;
  static const struct {
    const char* name;
    std::string configuration;
    std::function<void(const testing::ScratchDirectory&)> setUp;
    const char* file;  // the file kept as it was
    std::string message;
    bool links = false;  // the case makes links, which the Windows build does not test
  } cases[] = {
      {"a log", "ACTIVITY\r\nBBS\r\n", [](auto& d) { d.Write("ACTIVITY.BBS", kCall); },
       "ACTIVITY.BBS", "KESTRA could not write ACTIVITY.BBS"},
      {"a log named in another case", "Activity\r\n001,bbs\r\n",
       [](auto& d) {
         d.Write("ACTIVITY.001", kCall);
         d.Write("activity.bbs", kCall);
       },
       "activity.bbs", "KESTRA could not write Activity.BBS"},
      {"the configuration", "NEWUP\r\n001\r\n",
       [](auto& d) { fs::create_symlink("KESTRA.DAT", d.path() / "NEWUP.BBS"); }, "KESTRA.DAT",
       "KESTRA could not write NEWUP.BBS", true},
      {"the exclusion list", "NEWUP\r\n001\r\n",
       [](auto& d) { fs::create_hard_link(d.path() / "KESTRA.EXC", d.path() / "NEWUP.BBS"); },
       "KESTRA.EXC", "KESTRA could not write NEWUP.BBS", true},
  };
  for (const auto& c : cases) {
#ifdef _WIN32
    if (c.links) continue;
#endif
    RunFixture f;
    f.dir.Write("KESTRA.EXC", "5\r\n");
    f.dir.Write("KESTRA.DAT", c.configuration);
    f.dir.Write("ACTIVITY.001", kCall);
    c.setUp(f.dir);
    const std::string before = f.dir.Read(c.file);
    std::vector<std::string> names = f.dir.Names();
    names.emplace_back("KESTRA.ERR");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(f.RunOnce(), 0) << c.name;
    EXPECT_EQ(f.dir.Read("KESTRA.ERR"), ErrorEntry(c.message)) << c.name;
    EXPECT_EQ(f.dir.Read(c.file), before) << c.name;
    EXPECT_EQ(f.dir.Names(), names) << c.name;
  }
  // The error log: the entry is still appended, to the file the report would have replaced.
#ifndef _WIN32
  RunFixture f;
  f.dir.Write("KESTRA.EXC", "5\r\n");
  f.dir.Write("KESTRA.DAT", "NEWUP\r\n001\r\n");
  f.dir.Write("KESTRA.ERR", "old entry\r\n");
  fs::create_symlink("KESTRA.ERR", f.dir.path() / "NEWUP.BBS");
  f.RunOnce();
  EXPECT_EQ(f.dir.Read("KESTRA.ERR"),
            "old entry\r\n" + ErrorEntry("KESTRA could not write NEWUP.BBS"));
#endif
}

TEST(FailureExitTest, ErrorLogNameIgnoresCase) {
  RunFixture f;
  f.dir.Write("kestra.err", "old entry\r\n");
  f.RunOnce();
  EXPECT_EQ(f.dir.Read("kestra.err"), "old entry\r\n" + ErrorEntry("KESTRA.EXC not found"));
  // Where the file system ignores case the two names are one file anyway.
  if (!platform::kFileNamesIgnoreCase) {
    EXPECT_FALSE(f.dir.Exists("KESTRA.ERR"));
  }
}

}  // namespace
}  // namespace kestra
