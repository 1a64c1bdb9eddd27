#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/platform.h"
#include "support/run_fixture.h"

namespace kestra {
namespace {

using testing::CrLfLines;
using testing::ErrorEntry;
using testing::RunFixture;

const std::string kCall = CrLfLines({"10:00 JOHN SMITH [HOMETOWN, USA] 12/23/26",
                                     "      * File [GAME.ZIP] UPLOADED (Area 2)",
                                     "10:30 Time on 30 min, 30 remaining."});

using Files = std::map<std::string, std::string>;

TEST(FailureExitTest, EachFailureLogsItsMessage) {
  const std::string longLine(40000, 'L');
  static const struct {
    const char* name;
    Files files;
    std::string message;
  } cases[] = {
      {"no exclusion list", {{"KESTRA.DAT", "NEWUP\r\n001\r\n"}}, "KESTRA.EXC not found"},
      {"nothing at all", {}, "KESTRA.EXC not found"},
      {"empty exclusion list",
       {{"KESTRA.EXC", ""}, {"KESTRA.DAT", "NEWUP\r\n001\r\n"}},
       "KESTRA.EXC not found"},
      {"exclusion list of spaces after an area",
       {{"KESTRA.EXC", "5\r\n   "}},
       "KESTRA.EXC not found"},
      {"no configuration", {{"KESTRA.EXC", "5\r\n"}}, "KESTRA.DAT not found"},
      {"empty configuration",
       {{"KESTRA.EXC", "5\r\n"}, {"KESTRA.DAT", ""}},
       "KESTRA.DAT is missing [path][filename]"},
      {"configuration of a ctrl-z",
       {{"KESTRA.EXC", "5\r\n"}, {"KESTRA.DAT", "\x1aNEWUP\r\n"}},
       "KESTRA.DAT is missing [path][filename]"},
      {"report path beginning with 0",
       {{"KESTRA.EXC", "5\r\n"}, {"KESTRA.DAT", "0NEWUP\r\n001\r\n"}},
       "KESTRA.DAT is missing [path][filename]"},
      {"only the report path",
       {{"KESTRA.EXC", "5\r\n"}, {"KESTRA.DAT", "NEWUP\r\n"}},
       "KESTRA.DAT is missing ACTIVITY log extension(s)"},
      {"spaces after the last comma",
       {{"KESTRA.EXC", "5\r\n"}, {"KESTRA.DAT", "NEWUP\r\n001,  "}},
       "KESTRA.DAT is missing ACTIVITY log extension(s)"},
      {"missing log",
       {{"KESTRA.EXC", "5\r\n"}, {"KESTRA.DAT", "NEWUP\r\n001\r\n"}},
       "KESTRA could not find ACTIVITY.001"},
      {"empty log",
       {{"KESTRA.EXC", "5\r\n"}, {"KESTRA.DAT", "NEWUP\r\n001\r\n"}, {"ACTIVITY.001", ""}},
       "KESTRA could not find ACTIVITY.001"},
      {"empty first slot",
       {{"KESTRA.EXC", "5\r\n"}, {"KESTRA.DAT", "NEWUP\r\n\r\n001\r\n"}, {"ACTIVITY.001", kCall}},
       "KESTRA could not find ACTIVITY."},
      {"overlong line outside a call",
       {{"KESTRA.EXC", "5\r\n"},
        {"KESTRA.DAT", "NEWUP\r\n001\r\n"},
        {"ACTIVITY.001", "x\r\n" + longLine + "\r\n"}},
       "KESTRA could not find ACTIVITY.001"},
      {"overlong line inside a call",
       {{"KESTRA.EXC", "5\r\n"},
        {"KESTRA.DAT", "NEWUP\r\n001\r\n"},
        {"ACTIVITY.001", kCall.substr(0, kCall.find("10:30")) + longLine + "\r\n"}},
       "KESTRA could not read ACTIVITY.001"},
      {"overlong first line of a call",
       {{"KESTRA.EXC", "5\r\n"},
        {"KESTRA.DAT", "NEWUP\r\n001\r\n"},
        {"ACTIVITY.001", kCall.substr(0, kCall.find("      *")) + longLine + "\r\n"}},
       "KESTRA could not find ACTIVITY.001"},
      {"overlong line after a call",
       {{"KESTRA.EXC", "5\r\n"},
        {"KESTRA.DAT", "NEWUP\r\n001\r\n"},
        {"ACTIVITY.001", kCall + longLine + "\r\n"}},
       "KESTRA could not read ACTIVITY.001"},
      {"report in a missing directory",
       {{"KESTRA.EXC", "5\r\n"},
        {"KESTRA.DAT", "C:\\BBS\\NEWUP\r\n001\r\n"},
        {"ACTIVITY.001", kCall}},
       "KESTRA could not write C:\\BBS\\NEWUP.BBS"},
  };
  // Whenever the run fails, the earlier report stays as it was and nothing else is left.
  for (const auto& c : cases) {
    RunFixture f;
    f.dir.Write("NEWUP.BBS", "earlier report");
    std::vector<std::string> names = {"KESTRA.ERR", "NEWUP.BBS"};
    for (const auto& [name, bytes] : c.files) {
      f.dir.Write(name, bytes);
      names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(f.RunOnce(), 0) << c.name;
    EXPECT_EQ(f.dir.Read("KESTRA.ERR"), ErrorEntry(c.message)) << c.name;
    EXPECT_EQ(f.dir.Read("NEWUP.BBS"), "earlier report") << c.name;
    EXPECT_EQ(f.dir.Names(), names) << c.name;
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
  }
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
