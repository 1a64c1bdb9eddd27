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
  // The recursive iterator does not yield the directory it starts from, so its time is entered by
  // hand under ".".
  files["."] = std::to_string(fs::last_write_time(bbs.path()).time_since_epoch().count());
  for (const auto& entry : fs::recursive_directory_iterator(bbs.path())) {
    const std::string name = fs::relative(entry.path(), bbs.path()).string();
    const auto stamp = fs::last_write_time(entry.path()).time_since_epoch().count();
    // The time stands beside the bytes so that rewriting a file with the same contents also shows.
    // Entries that are not regular files have no bytes to read and are held by their time alone.
    files[name] = std::to_string(stamp) + ":" + (entry.is_regular_file() ? bbs.Read(name) : "");
  }
  return files;
}

// Each command line is run in a filled BBS directory and in an empty one, so the answer cannot
// depend on finding KESTRA.DAT or a log.
TEST(CommandLine, HelpAndVersionTouchNoFile) {
  // The last row sets the order: the plain word is passed over, and --version wins because it
  // stands before --help.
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
      // Taken after the setup writes and before the run, so a difference later can come only from
      // the run.
      const auto before = Snapshot(bbs);
      const ProcessResult result = bbs.Run(ErrorOutput::Captured, Invocation{c.arguments, {}});
      EXPECT_EQ(result.exitStatus, 0) << name;
      EXPECT_EQ(result.err, "") << name;
      if (c.usage) {
        // The usage is checked by its first line and two fragments, which leaves the wording
        // between them free to change.
        EXPECT_TRUE(result.out.starts_with("Usage: kestra [--check | --help | --version]\n"))
            << name;
        EXPECT_NE(result.out.find("KESTRA_DRIVE_<letter>"), std::string::npos) << name;
        EXPECT_NE(result.out.find("Exit status: 0"), std::string::npos) << name;
      } else {
        // The scan path is asked for in the test process, so the expected text follows the machine
        // the test runs on instead of naming one path.
        EXPECT_EQ(result.out, "kestra " + std::string(kVersion) +
                                  "\nscan: " + std::string(ScanPathName(FastestScanPath())) + "\n")
            << name;
      }
      EXPECT_EQ(Snapshot(bbs), before) << name;
    }
  }
}

// A word without a leading dash is ignored, even "x-" with its dash at the end. After "--"
// everything is, so "-help" passes here although the next test has it refused when it stands
// alone. The run then goes on as usual and writes the full report.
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
  // Names are matched with their case, so "--Help" is unknown. A known option does not save the
  // line, whether it stands before the unknown one, as --check does, or after it, as --version
  // does.
  static const struct {
    std::vector<std::string> arguments;
    // The option as the message prints it. It differs from the argument in the last row, where the
    // escape byte must come out as the text \x1B and so cannot act on a terminal.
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
      // Status 2 sets a refused command line apart from a failed run, which gives 1.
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

// The output of kestra --check with the report's date, when it is a date of the run's span,
// written as "<date>".
std::string WithDateMarked(std::string out, const RunClock& clock) {
  constexpr std::string_view kLead = "Report date: ";
  const size_t at = out.find(kLead);
  if (at == std::string::npos) return out;
  const std::string date = out.substr(at + kLead.size(), 8);
  for (const std::string& spanDate : clock.Dates()) {
    if (date == spanDate) out.replace(at + kLead.size(), date.size(), "<date>");
  }
  return out;
}

// kestra --check in a BBS directory: what it prints, its exit status, and every file (the
// report, KESTRA.ERR, the directory itself) as it was. It goes on after a failure to every file
// it can still check, and names each failure in the order a run would meet them.
TEST(CommandLine, CheckTellsWhatARunWouldDoAndWritesNothing) {
  const std::string secondLog = LogCall("SUE LEE", {LogUploadLine("C.ZIP", 3)});
  const std::string calls = ", calls from 12/23/26 to 12/23/26\n";
  const std::string firstLogLine =
      "Log 1: ACTIVITY.001, " + std::to_string(kFirstLog.size()) + " bytes" + calls;
  const std::string logLines =
      firstLogLine + "Log 2: ACTIVITY.002, " + std::to_string(secondLog.size()) + " bytes" + calls;
  const std::string date =
      "Report date: <date>, the day of the run; no log's first or last call is of that day\n";
  const std::string noExclusions =
      "A run would fail: KESTRA.EXC not found (cannot open 'KESTRA.EXC': No such file or "
      "directory)\n";
  const std::string noSecondLog =
      "KESTRA could not find ACTIVITY.002 (cannot open 'ACTIVITY.002': No such file or "
      "directory)\n";
  static const struct {
    const char* name;
    std::string exclusions;  // empty: none
    std::string configuration;
    bool secondLog;
    int status;
    std::string out;  // <logs> stands for both logs' lines
  } cases[] = {
      {"a run would finish", "* private\r\n9\r\n14\r\n", "NEWUP\r\n001\r\n002\r\n", true, 0,
       "Left out: (Area 9) (Area 14)\nReport: NEWUP.BBS\n<logs>Uploads: 2 to list, none left "
       "out\n" +
           date + "A run would write the report.\n"},
      {"nothing left out", "* none\r\n", "NEWUP\r\n001,002\r\n", true, 0,
       "Left out: no area\nReport: NEWUP.BBS\n<logs>Uploads: 2 to list, none left out\n" + date +
           "A run would write the report.\n"},
      {"uploads left out", "3\r\n", "NEWUP\r\n001,002\r\n", true, 0,
       "Left out: (Area 3)\nReport: NEWUP.BBS\n<logs>Uploads: 0 to list, 2 left out: 2 in (Area "
       "3)\n" +
           date + "A run would write the report.\n"},
      {"a warning", "\r\n9\r\n", "NEWUP\r\n001\r\n002\r\n", true, 1,
       "Left out: no area\nReport: NEWUP.BBS\n<logs>Uploads: 2 to list, none left out\n" + date +
           "kestra: warning: KESTRA.EXC line 1: empty line, so the list of left-out areas ends "
           "here and area 9 below it is published\n"
           "A run would write the report, with the warnings above.\n"},
      {"a log missing", "9\r\n", "NEWUP\r\n001\r\n002\r\n", false, 1,
       "Left out: (Area 9)\nReport: NEWUP.BBS\n" + firstLogLine +
           "Log 2: ACTIVITY.002 cannot be opened\nUploads: 1 to list, none left out\n" + date +
           "A run would fail: " + noSecondLog},
      {"a log missing before another", "9\r\n", "NEWUP\r\n003\r\n002\r\n", true, 1,
       "Left out: (Area 9)\nReport: NEWUP.BBS\nLog 1: ACTIVITY.003 cannot be opened\nLog 2: "
       "ACTIVITY.002, " +
           std::to_string(secondLog.size()) + " bytes" + calls +
           "Uploads: 1 to list, none left out\n" + date +
           "A run would fail: KESTRA could not find ACTIVITY.003 (cannot open 'ACTIVITY.003': No "
           "such file or directory)\n"},
      {"no exclusion list", "", "NEWUP\r\n001\r\n", true, 1,
       "Report: NEWUP.BBS\n" + firstLogLine + "Uploads: 1 to list, none left out\n" + date +
           noExclusions},
      {"no exclusion list and a log missing", "", "NEWUP\r\n001\r\n002\r\n", false, 1,
       "Report: NEWUP.BBS\n" + firstLogLine +
           "Log 2: ACTIVITY.002 cannot be opened\nUploads: 1 to list, none left out\n" + date +
           noExclusions + "With that mended, a run would fail: " + noSecondLog},
      {"the report's directory missing", "9\r\n", "DISPLAY\\NEWUP\r\n001\r\n", true, 1,
       "Left out: (Area 9)\nReport: DISPLAY\\NEWUP.BBS cannot be written\n" + firstLogLine +
           "Uploads: 1 to list, none left out\n" + date +
           "A run would fail: KESTRA could not write DISPLAY\\NEWUP.BBS (cannot create "
           "'DISPLAY/NEWUP.BBS': No such file or directory)\n"},
      {"an unmapped drive and a log missing", "9\r\n", "Q:\\NEWUP\r\n001\r\n002\r\n", false, 1,
       "Left out: (Area 9)\nReport: Q:\\NEWUP.BBS cannot be written\n" + firstLogLine +
           "Log 2: ACTIVITY.002 cannot be opened\nUploads: 1 to list, none left out\n" + date +
           "A run would fail: KESTRA could not write Q:\\NEWUP.BBS (cannot create "
           "'Q:\\NEWUP.BBS': drive Q: has no host directory: set KESTRA_DRIVE_Q)\n"
           "With that mended, a run would fail: " +
           noSecondLog},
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
    EXPECT_EQ(WithDateMarked(result.out, bbs.clock()), out) << c.name;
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
    EXPECT_NE(result.out.find("\n" + c.fails), std::string::npos) << c.name << ": " << result.out;
    EXPECT_EQ(bbs.Names(), before) << c.name;
  }
}

// A damaged log, with a line longer than a run reads, is named on its own line as one that
// cannot be read, with the message a run would log: "could not find" when the line comes
// before any line following a call header, "could not read" after one. The logs after it are
// still checked, and nothing is written.
TEST(CommandLine, CheckNamesALogThatCannotBeRead) {
  const std::string longLine = std::string(40'000, 'x') + "\r\n";
  static const struct {
    const char* name;
    bool longLineFirst;
    const char* message;
  } cases[] = {
      {"before any call", true, "KESTRA could not find ACTIVITY.002"},
      {"after a call", false, "KESTRA could not read ACTIVITY.002"},
  };
  for (const auto& c : cases) {
    BbsDirectory bbs;
    bbs.WriteConfiguration("001,002,003");
    const std::string damaged = c.longLineFirst ? longLine + kFirstLog : kFirstLog + longLine;
    bbs.Write("ACTIVITY.001", kFirstLog);
    bbs.Write("ACTIVITY.002", damaged);
    bbs.Write("ACTIVITY.003", kFirstLog);
    const std::vector<std::string> before = bbs.Names();
    const ProcessResult result = bbs.Run(ErrorOutput::Captured, Invocation{{"--check"}, {}});
    const std::string good = " bytes, calls from 12/23/26 to 12/23/26\n";
    const std::string size = std::to_string(kFirstLog.size());
    EXPECT_EQ(result.exitStatus, 1) << c.name;
    EXPECT_NE(result.out.find("Log 1: ACTIVITY.001, " + size + good + "Log 2: ACTIVITY.002, " +
                              std::to_string(damaged.size()) +
                              " bytes, cannot be read\nLog 3: ACTIVITY.003, " + size + good),
              std::string::npos)
        << c.name << ": " << result.out;
    EXPECT_TRUE(result.out.ends_with(std::string("\nA run would fail: ") + c.message +
                                     " (cannot read 'ACTIVITY.002': line longer than 32767 "
                                     "bytes)\n"))
        << c.name << ": " << result.out;
    EXPECT_EQ(result.err, "") << c.name;
    EXPECT_EQ(bbs.Names(), before) << c.name;
  }
}

// The report's date is said plainly beside the calls' when no log's first or last call is of
// that day, and that changes no exit status.
TEST(CommandLine, CheckPutsTheReportsDateBesideTheCalls) {
  BbsDirectory bbs;
  bbs.WriteConfiguration("001");
  RunClock now;
  const std::string today = now.Dates().front();
  const std::string logged = today.substr(0, 2) + "/" + today.substr(3, 2) + "/" + today.substr(6);
  std::string log = kFirstLog + LogCall("SUE LEE", {LogUploadLine("C.ZIP", 3)});
  log.replace(log.rfind("12/23/26"), 8, logged);
  bbs.Write("ACTIVITY.001", log);
  const ProcessResult result = bbs.Run(ErrorOutput::Captured, Invocation{{"--check"}, {}});
  ASSERT_EQ(bbs.clock().Dates(), std::vector<std::string>{today}) << "the run crossed midnight";
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.out, "Left out: (Area 9)\nReport: NEWUP.BBS\nLog 1: ACTIVITY.001, " +
                            std::to_string(log.size()) + " bytes, calls from 12/23/26 to " +
                            logged + "\nUploads: 2 to list, none left out\nReport date: " + today +
                            ", the day of the run\nA run would write the report.\n");
}

}  // namespace
}  // namespace kestra::faults
