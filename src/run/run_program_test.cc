/*
 * Runs the whole program on small BBS directories and checks what is left behind: the report,
 * KESTRA.ERR, the directory's file names and the screen. Most tests write an exclusion list, a
 * configuration and logs through a fixture, call RunOnce and read the files back. RunOnce gives 0
 * for a finished run and the signal's number for a stopped one. The last test calls the phases one
 * by one instead, to look at the screen between them.
 */
#include "run/run_program.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <utility>
#include <vector>

#include "base/stop_signal.h"
#include "config/configuration.h"
#include "config/exclusion_list.h"
#include "console/progress_screen.h"
#include "logs/activity_log.h"
#include "report/report_writer.h"
#include "support/report_oracle.h"
#include "support/run_fixture.h"
#include "support/scratch_directory.h"
#include "textio/channel_table.h"

namespace kestra {
namespace {

using testing::CrLfLines;
using testing::ErrorEntry;
using testing::RunFixture;

// The smallest BBS whose run lists something: area 3 is excluded and the empty line ends that
// list, the report is NEWUP, and the one log holds a single upload to area 5, which is therefore
// published.
void WriteBbs(RunFixture& f) {
  f.dir.Write("KESTRA.EXC", "3\r\n\r\n");
  f.dir.Write("KESTRA.DAT", "NEWUP\r\n001\r\n");
  f.dir.Write("ACTIVITY.001", CrLfLines({"14:32 JANE Q DOE [ANYTOWN, USA] 08/15/91",
                                         "      * File [GAMES12.ZIP] UPLOADED (Area 5)",
                                         "15:01 Time on 27 min, 33 remaining."}));
}

// RunProgram takes its start stamp from the first reading of the clock, before any file is opened,
// and the header takes a later one. The readings lie on either side of midnight, so each part of
// the report shows which one it used.
TEST(RunProgramTest, FooterCarriesTheStartTimeAndHeaderTheCurrentDate) {
  RunFixture f;
  WriteBbs(f);
  int readings = 0;
  f.context.clock = [&] {
    ++readings;
    // The first reading, just short of midnight, is told as 12:00am in the footer. The second is
    // ten minutes into the next day and gives the header its date, 12-24-26.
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
  f.dir.Write("NEWUP.BBS", "earlier report");
  // The signal is set before the run starts, so no real signal has to be raised or timed.
  stopSignal = SIGTERM;
  const int result = f.RunOnce();
  // stopSignal outlives the fixture. It is put back before the checks, or the next run in this
  // process would stop too.
  stopSignal = 0;
  EXPECT_EQ(result, SIGTERM);
  EXPECT_EQ(f.dir.Read("KESTRA.ERR"), "earlier\r\n" + ErrorEntry("KESTRA was stopped by SIGTERM"));
  // The stop is seen at the first block read, and the earlier report stays whole.
  EXPECT_EQ(f.dir.Read("NEWUP.BBS"), "earlier report");
  // The full list of names shows that the dropped report leaves no file of its own beside the
  // earlier one.
  EXPECT_EQ(f.dir.Names(), (std::vector<std::string>{"ACTIVITY.001", "KESTRA.DAT", "KESTRA.ERR",
                                                     "KESTRA.EXC", "NEWUP.BBS"}));
}

TEST(RunProgramTest, EarlierRunsLeaveNoTrace) {
  // Two runs in a row give the same report: nothing survives from one run to the next.
  RunFixture f;
  WriteBbs(f);
  EXPECT_EQ(f.RunOnce(), 0);
  const std::string first = f.dir.Read("NEWUP.BBS");
  EXPECT_EQ(f.RunOnce(), 0);
  EXPECT_EQ(f.dir.Read("NEWUP.BBS"), first);
  // KESTRA.ERR is appended to by failed and stopped runs, so its absence shows that both runs
  // finished.
  EXPECT_FALSE(f.dir.Exists("KESTRA.ERR"));
}

// Parts for building logs: kJane and kBob open a call, kEnd closes it, and the uploads between
// belong to that caller.
const std::string kJane = "14:32 JANE Q DOE [ANYTOWN, USA] 08/15/91";
const std::string kBob = "09:03 BOB SMITH [SPRINGFIELD, IL] 12/23/26";
const std::string kEnd = "15:01 Time on 27 min, 33 remaining.";
// An upload line as the BBS logs it. The area's number decides whether it is listed: the tests
// that use it exclude area 3.
std::string Upload(std::string_view file, std::string_view area) {
  return "      * File [" + std::string(file) + "] UPLOADED (Area " + std::string(area) + ")";
}

// The upload lines of a report, each shortened to "file/full name/first name".
std::vector<std::string> Uploads(const std::string& report) {
  std::vector<std::string> uploads;
  for (const testing::ReportUpload& upload : testing::ReportUploads(report)) {
    uploads.push_back(upload.fileName + "/" + upload.fullName + "/" + upload.firstName);
  }
  return uploads;
}

// What the phase's spinner shows at its next turn after the given number of turns.
char NextSpinnerGlyph(int turns) { return "-\\|/"[turns % 4]; }

TEST(RunProgramTest, SpinnersTurnOncePerUnitOfWork) {
  // Configuration: two turns with its label, one per field read (its counter starts again
  // after the exclusion list). Logs: one with each log's label, one per line read outside a
  // call. Report: five for the label and header, one per upload line, one more when there
  // were uploads, seven for the footer.
  using Logs = std::vector<std::pair<std::string, std::vector<std::string>>>;
  static const struct {
    const char* name;
    std::string configuration;
    Logs logs;
    int configurationTurns, logTurns, reportTurns;
  } cases[] = {
      {"two plain lines", "NEWUP\r\n001\r\n", {{"ACTIVITY.001", {"first line", "second line"}}},
       3, 3, 12},
      {"one upload on the last line", "NEWUP\r\n001\r\n\r\n",
       {{"ACTIVITY.001", {kJane, Upload("A.ZIP", "5")}}}, 4, 2, 14},
      {"two logs, an abandoned call, two uploads", "NEWUP\r\n001,002,,003\r\n",
       {{"ACTIVITY.001", {kJane, Upload("A.ZIP", "3"), Upload("B.ZIP", "5"), kEnd, "noise"}},
        {"ACTIVITY.002", {kBob, Upload("C.ZIP", "5"), Upload("D.ZIP", "5"), kEnd}}},
       6, 7, 15},
  };
  for (const auto& c : cases) {
    RunFixture f;
    f.dir.Write("KESTRA.EXC", "3\r\n\r\n");
    f.dir.Write("KESTRA.DAT", c.configuration);
    for (const auto& [name, lines] : c.logs) f.dir.Write(name, CrLfLines(lines));
    EXPECT_EQ(f.RunOnce(), 0) << c.name;
    // A failed run would leave the spinners at some other count, so the test ends here before
    // comparing them.
    ASSERT_FALSE(f.dir.Exists("KESTRA.ERR")) << c.name;
    const struct {
      ScreenPhase phase;
      int row, turns;
    } probes[] = {{ScreenPhase::ConfigurationPhase, 10, c.configurationTurns},
                  {ScreenPhase::LogPhase, 14, c.logTurns},
                  {ScreenPhase::ReportPhase, 16, c.reportTurns}};
    for (const auto& probe : probes) {
      // This extra turn draws the glyph to be read. The glyph follows the count modulo 4: after 12
      // turns it is '-' (index 0), after 7 it is '/' (index 3).
      f.screen.TickSpinner(probe.phase);
      EXPECT_EQ(f.screen.console().Cell(probe.row, 66).glyph, NextSpinnerGlyph(probe.turns))
          << c.name << ", row " << probe.row;
    }
  }
}

// ScanLogs reads the current slot first and only then looks whether the next is empty. An empty
// first slot is therefore still read, with an empty extension, while a later gap ends the visit
// and 002 behind it is never opened. A log named twice is read and listed twice.
TEST(RunProgramTest, SlotsAreVisitedInOrderUpToTheFirstEmptyOne) {
  static const struct {
    const char* name;
    std::string configuration;
    std::vector<std::string> expected;
  } cases[] = {
      {"two slots",
       "NEWUP\r\n001\r\n002\r\n",
       {"ONE.ZIP/JANE Q DOE/JANE", "TWO.ZIP/BOB SMITH/BOB"}},
      {"same log twice",
       "NEWUP\r\n001,001\r\n",
       {"ONE.ZIP/JANE Q DOE/JANE", "ONE.ZIP/JANE Q DOE/JANE"}},
      {"gap stops the visit", "NEWUP\r\n001,,002\r\n", {"ONE.ZIP/JANE Q DOE/JANE"}},
      {"empty first slot still visited",
       "NEWUP\r\n\r\n002\r\n",
       {"DOT.ZIP/BOB SMITH/BOB", "TWO.ZIP/BOB SMITH/BOB"}},
      {"reverse order",
       "NEWUP\r\n002\r\n001\r\n",
       {"TWO.ZIP/BOB SMITH/BOB", "ONE.ZIP/JANE Q DOE/JANE"}},
  };
  for (const auto& c : cases) {
    RunFixture f;
    f.dir.Write("KESTRA.EXC", "3\r\n\r\n");
    f.dir.Write("KESTRA.DAT", c.configuration);
    f.dir.Write("ACTIVITY.001", CrLfLines({kJane, Upload("ONE.ZIP", "5"), kEnd}));
    f.dir.Write("ACTIVITY.002", CrLfLines({kBob, Upload("TWO.ZIP", "5"), kEnd}));
    // The file that an empty extension leads to: the name ends in its dot.
    f.dir.Write("ACTIVITY.", CrLfLines({kBob, Upload("DOT.ZIP", "5"), kEnd}));
    f.RunOnce();
    EXPECT_FALSE(f.dir.Exists("KESTRA.ERR")) << c.name;
    EXPECT_EQ(Uploads(f.dir.Read("NEWUP.BBS")), c.expected) << c.name;
  }
}

TEST(RunProgramTest, AllTwentyFiveSlotsNamingOneLog) {
  RunFixture f;
  f.dir.Write("KESTRA.EXC", "3\r\n\r\n");
  std::string configuration = "NEWUP\r\n";
  // One line more than there are slots: 26 against 25, so the visit has to end at the last slot
  // and not at an empty one. The small letters must still find ACTIVITY.BBS.
  for (int i = 0; i < 26; ++i) configuration += "bbs\r\n";
  f.dir.Write("KESTRA.DAT", configuration);
  f.dir.Write("ACTIVITY.BBS", CrLfLines({kJane, Upload("ONE.ZIP", "5"), kEnd}));
  f.RunOnce();
  EXPECT_FALSE(f.dir.Exists("KESTRA.ERR"));
  const std::string report = f.dir.Read("NEWUP.BBS");
  // Each visit lists the upload again, and the total counts all 25.
  EXPECT_EQ(Uploads(report), std::vector<std::string>(25, "ONE.ZIP/JANE Q DOE/JANE"));
  EXPECT_NE(report.find("A total of@0F@ 25 @0B@"), std::string::npos);
}

// The second run has already read ACTIVITY.001 into its new report when ACTIVITY.002 turns out to
// be missing. TakeExit drops that report, so the earlier one stays. The entry names 002 because
// ScanLogs sets the current extension before it opens the log.
TEST(RunProgramTest, MissingSecondLogLeavesTheEarlierReportWhole) {
  RunFixture f;
  f.dir.Write("KESTRA.EXC", "3\r\n\r\n");
  f.dir.Write("KESTRA.DAT", "NEWUP\r\n001\r\n");
  f.dir.Write("ACTIVITY.001", CrLfLines({kJane, Upload("ONE.ZIP", "5"), kEnd}));
  f.RunOnce();
  const std::string earlier = f.dir.Read("NEWUP.BBS");
  EXPECT_EQ(Uploads(earlier), std::vector<std::string>{"ONE.ZIP/JANE Q DOE/JANE"});
  f.dir.Write("KESTRA.DAT", "NEWUP\r\n001\r\n002\r\n");
  f.RunOnce();
  EXPECT_EQ(f.dir.Read("NEWUP.BBS"), earlier);
  EXPECT_EQ(f.dir.Read("KESTRA.ERR"), ErrorEntry("KESTRA could not find ACTIVITY.002"));
}

// Follows the order of RunProgram by hand, since a whole run clears the console before it returns
// and would take the labels with it.
TEST(RunProgramTest, EachPhaseShowsItsLabelAndMarksItselfDone) {
  testing::ScratchDirectory dir;
  dir.Write("KESTRA.EXC", "3\r\n\r\n");
  dir.Write("KESTRA.DAT", "BBS\\NEWUP\r\n001\r\n");
  dir.Write("ACTIVITY.001", CrLfLines({"noise"}));
  // The report path in the configuration has a directory part, and the report is created inside
  // it.
  std::filesystem::create_directory(dir.path() / "BBS");
  ChannelTable channels(dir.path());
  ProgressScreen screen;
  ArmedExit armedExit;
  // Rows count from 1, as on the screen: row r starts after r - 1 newlines of the console's text.
  const auto row = [&](int r) {
    const std::string shown = screen.console().ToString();
    size_t start = 0;
    for (int i = 1; i < r; ++i) start = shown.find('\n', start) + 1;
    return shown.substr(start, shown.find('\n', start) - start);
  };
  const auto shows = [&](int r, std::string_view text) {
    return row(r).find(text) != std::string::npos;
  };
  // Every phase has its spinner in column 66 of its own row, and '*' there marks the phase as
  // done.
  const auto spinner = [&](int r) { return screen.console().Cell(r, 66).glyph; };
  Warnings warnings;
  ExclusionLines lines;
  const ExclusionTable exclusions = ReadExclusionList(channels, screen, armedExit, warnings, lines);
  EXPECT_TRUE(shows(12, "Reading KESTRA.EXC ")) << row(12);
  EXPECT_EQ(spinner(12), '*');
  const Configuration configuration = ReadConfiguration(channels, screen, armedExit, warnings);
  EXPECT_TRUE(shows(10, "Reading KESTRA.DAT ")) << row(10);
  EXPECT_EQ(spinner(10), '*');
  ReportWriter report(channels, screen);
  report.BeginReport(configuration.reportPath, [] { return LocalTime{}; });
  EXPECT_TRUE(shows(16, " Writing BBS\\NEWUP.BBS ")) << row(16);
  EXPECT_EQ(spinner(16), '-');  // label and four header lines: the fifth turn
  CallScanner scanner(exclusions, report, screen, armedExit);
  scanner.ReadActivityLog(channels, "001");
  EXPECT_TRUE(shows(14, "Reading ACTIVITY.001 ")) << row(14);
  EXPECT_EQ(spinner(14), '*');
  // "noise" is no upload line, so reading the log has not turned the report's spinner.
  EXPECT_EQ(spinner(16), '-');
  // The report is begun before the logs and finished after them, so its mark comes last.
  report.FinishReport("1:05pm");
  EXPECT_EQ(spinner(16), '*');
}

}  // namespace
}  // namespace kestra
