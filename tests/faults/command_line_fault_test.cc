// kestra --help and --version print and touch no file, --check tells what a run would do and
// writes nothing, an unknown option is refused before any file is touched; every other
// argument is ignored.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/scan_path.h"
#include "faults/bbs_directory.h"
#include "version.h"

namespace kestra::faults {
namespace {

namespace fs = std::filesystem;

// Every file under the directory with its bytes and modification time, and the directory's
// own modification time (a file made and removed again changes it).
std::map<std::string, std::string> Snapshot(const BbsDirectory& bbs) {
  std::map<std::string, std::string> files;
  files["."] = std::to_string(fs::last_write_time(bbs.path()).time_since_epoch().count());
  for (const auto& entry : fs::recursive_directory_iterator(bbs.path())) {
    const std::string name = fs::relative(entry.path(), bbs.path()).string();
    const auto stamp = fs::last_write_time(entry.path()).time_since_epoch().count();
    files[name] = std::to_string(stamp) + ":" + (entry.is_regular_file() ? bbs.Read(name) : "");
  }
  return files;
}

TEST(CommandLine, HelpAndVersionTouchNoFile) {
  static const struct {
    std::vector<std::string> arguments;
    bool usage;  // the usage, else the version
  } cases[] = {
      {{"--help"}, true},
      {{"-h"}, true},
      {{"--version"}, false},
      {{"NIGHTLY", "--version", "--help"}, false},
  };
  for (const bool withFiles : {true, false}) {
    for (const auto& c : cases) {
      const std::string name = c.arguments.back() + (withFiles ? " in a BBS directory" : "");
      BbsDirectory bbs;
      if (withFiles) {
        bbs.WriteConfiguration("001");
        bbs.Write("ACTIVITY.001", kFirstLog);
        bbs.Write("NEWUP.BBS", "report of an earlier run\r\n");
        bbs.Write("KESTRA.ERR", kEarlierEntries);
      }
      const auto before = Snapshot(bbs);
      const ProcessResult result = bbs.Run(ErrorOutput::Captured, Invocation{c.arguments, {}});
      EXPECT_EQ(result.exitStatus, 0) << name;
      EXPECT_EQ(result.err, "") << name;
      if (c.usage) {
        EXPECT_TRUE(result.out.starts_with("Usage: kestra [--check | --help | --version]\n"))
            << name;
        EXPECT_NE(result.out.find("KESTRA_DRIVE_<letter>"), std::string::npos) << name;
        EXPECT_NE(result.out.find("Exit status: 0"), std::string::npos) << name;
      } else {
        EXPECT_EQ(result.out, "kestra " + std::string(kVersion) +
                                  "\nscan: " + std::string(ScanPathName(FastestScanPath())) + "\n")
            << name;
      }
      EXPECT_EQ(Snapshot(bbs), before) << name;
    }
  }
}

TEST(CommandLine, OtherArgumentsAreIgnored) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"NIGHTLY"}, std::vector<std::string>{"/B", "help", "x-"},
        std::vector<std::string>{"/B", "--", "-help", "--v"}}) {
    BbsDirectory bbs;
    bbs.WriteConfiguration("001");
    bbs.Write("ACTIVITY.001", kFirstLog);
    const ProcessResult result = bbs.Run(ErrorOutput::Captured, Invocation{arguments, {}});
    EXPECT_EQ(result.exitStatus, 0) << arguments[0];
    EXPECT_EQ(result.out, "") << arguments[0];
    EXPECT_EQ(result.err, "") << arguments[0];
    EXPECT_EQ(CheckFinishedReport(bbs.Read("NEWUP.BBS"), kFirstLogReportLine, 1, bbs.clock()), "")
        << arguments[0];
  }
}

// An option kestra does not know starts no run: the live report and the error log stay as
// they were, with or without the files a run reads.
TEST(CommandLine, UnknownOptionsAreRefused) {
  static const struct {
    std::vector<std::string> arguments;
    const char* refused;
  } cases[] = {
      {{"-v"}, "-v"},
      {{"--Help"}, "--Help"},
      {{"-help"}, "-help"},
      {{"-"}, "-"},
      {{"NIGHTLY", "--check", "-x"}, "-x"},
      {{"--versions", "--version"}, "--versions"},
      {{"-\x1b[2J"}, "-\\x1B[2J"},
  };
  for (const bool withFiles : {true, false}) {
    for (const auto& c : cases) {
      BbsDirectory bbs;
      if (withFiles) {
        bbs.WriteConfiguration("001");
        bbs.Write("ACTIVITY.001", kFirstLog);
        bbs.Write("NEWUP.BBS", "report of an earlier run\r\n");
        bbs.Write("KESTRA.ERR", kEarlierEntries);
      }
      const auto before = Snapshot(bbs);
      const ProcessResult result = bbs.Run(ErrorOutput::Captured, Invocation{c.arguments, {}});
      EXPECT_EQ(result.exitStatus, 2) << c.refused;
      EXPECT_EQ(result.out, "") << c.refused;
      EXPECT_EQ(result.err, "kestra: unknown option '" + std::string(c.refused) +
                                "'\nUsage: kestra [--check | --help | --version]\n")
          << c.refused;
      EXPECT_EQ(Snapshot(bbs), before) << c.refused;
    }
  }
  // -V is --version.
  BbsDirectory bbs;
  const ProcessResult result = bbs.Run(ErrorOutput::Captured, Invocation{{"-V"}, {}});
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.out, "kestra " + std::string(kVersion) + "\nscan: " +
                            std::string(ScanPathName(FastestScanPath())) + "\n");
}

// kestra --check in a BBS directory: what it prints, its exit status, and every file (the
// report, KESTRA.ERR, the directory itself) as it was.
TEST(CommandLine, CheckTellsWhatARunWouldDoAndWritesNothing) {
  const std::string secondLog = LogCall("SUE LEE", {LogUploadLine("C.ZIP", 3)});
  const std::string logLines = "Log 1: ACTIVITY.001, " + std::to_string(kFirstLog.size()) +
                               " bytes\nLog 2: ACTIVITY.002, " + std::to_string(secondLog.size()) +
                               " bytes\n";
  static const struct {
    const char* name;
    std::string exclusions;  // empty: none
    std::string configuration;
    bool secondLog;
    int status;
    std::string out;  // after "Left out: ..." or the whole output when that line is missing
  } cases[] = {
      {"a run would finish", "* private\r\n9\r\n14\r\n", "NEWUP\r\n001\r\n002\r\n", true, 0,
       "Left out: (Area 9) (Area 14)\nReport: NEWUP.BBS\n<logs>A run would write the report.\n"},
      {"nothing left out", "* none\r\n", "NEWUP\r\n001,002\r\n", true, 0,
       "Left out: no area\nReport: NEWUP.BBS\n<logs>A run would write the report.\n"},
      {"a warning", "\r\n9\r\n", "NEWUP\r\n001\r\n002\r\n", true, 1,
       "Left out: no area\nReport: NEWUP.BBS\n<logs>"
       "kestra: warning: KESTRA.EXC line 1: empty line, so the list of left-out areas ends here "
       "and area 9 below it is published\n"
       "A run would write the report, with the warnings above.\n"},
      {"a log missing", "9\r\n", "NEWUP\r\n001\r\n002\r\n", false, 1,
       "Left out: (Area 9)\nReport: NEWUP.BBS\nLog 1: ACTIVITY.001, " +
           std::to_string(kFirstLog.size()) +
           " bytes\nLog 2: ACTIVITY.002 cannot be opened\n"
           "A run would fail: KESTRA could not find ACTIVITY.002 (cannot open 'ACTIVITY.002': No "
           "such file or directory)\n"},
      {"no exclusion list", "", "NEWUP\r\n001\r\n", true, 1,
       "A run would fail: KESTRA.EXC not found (cannot open 'KESTRA.EXC': No such file or "
       "directory)\n"},
      {"the report's directory missing", "9\r\n", "DISPLAY\\NEWUP\r\n001\r\n", true, 1,
       "Left out: (Area 9)\nReport: DISPLAY\\NEWUP.BBS cannot be written\n"
       "A run would fail: KESTRA could not write DISPLAY\\NEWUP.BBS (cannot create "
       "'DISPLAY/NEWUP.BBS': No such file or directory)\n"},
  };
  for (const auto& c : cases) {
    BbsDirectory bbs;
    if (!c.exclusions.empty()) bbs.Write("KESTRA.EXC", c.exclusions);
    bbs.Write("KESTRA.DAT", c.configuration);
    bbs.Write("ACTIVITY.001", kFirstLog);
    if (c.secondLog) bbs.Write("ACTIVITY.002", secondLog);
    bbs.Write("NEWUP.BBS", "report of an earlier run\r\n");
    bbs.Write("KESTRA.ERR", kEarlierEntries);
    const auto before = Snapshot(bbs);
    const ProcessResult result = bbs.Run(ErrorOutput::Captured, Invocation{{"--check"}, {}});
    std::string out = c.out;
    if (const size_t at = out.find("<logs>"); at != std::string::npos) {
      out.replace(at, 6, logLines);
    }
    EXPECT_EQ(result.exitStatus, c.status) << c.name;
    EXPECT_EQ(result.out, out) << c.name;
    EXPECT_EQ(result.err, "") << c.name;
    EXPECT_EQ(Snapshot(bbs), before) << c.name;
  }
}

// Where a run would fail and log it, kestra --check only says so: in a directory without
// KESTRA.ERR and without the report, it creates neither.
TEST(CommandLine, CheckWhereARunWouldFailCreatesNoFile) {
  static const struct {
    const char* name;
    std::string configuration;
    std::string fails;  // the end of the output
  } cases[] = {
      {"a log missing", "NEWUP\r\n002\r\n",
       "A run would fail: KESTRA could not find ACTIVITY.002 (cannot open 'ACTIVITY.002': No "
       "such file or directory)\n"},
      {"the report's directory missing", "DISPLAY\\NEWUP\r\n001\r\n",
       "A run would fail: KESTRA could not write DISPLAY\\NEWUP.BBS (cannot create "
       "'DISPLAY/NEWUP.BBS': No such file or directory)\n"},
      {"the configuration empty", "",
       "A run would fail: KESTRA.DAT is missing [path][filename] (cannot read 'KESTRA.DAT': the "
       "file is empty)\n"},
  };
  for (const auto& c : cases) {
    BbsDirectory bbs;
    bbs.Write("KESTRA.EXC", "9\r\n");
    bbs.Write("KESTRA.DAT", c.configuration);
    bbs.Write("ACTIVITY.001", kFirstLog);
    const std::vector<std::string> before = bbs.Names();
    const ProcessResult result = bbs.Run(ErrorOutput::Captured, Invocation{{"--check"}, {}});
    EXPECT_EQ(result.exitStatus, 1) << c.name;
    EXPECT_TRUE(result.out.ends_with(c.fails)) << c.name << ": " << result.out;
    EXPECT_EQ(bbs.Names(), before) << c.name;
  }
}

}  // namespace
}  // namespace kestra::faults
