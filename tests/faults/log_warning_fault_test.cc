// The warnings the logs give, on copies of the shipped example board: an area of KESTRA.EXC
// that the logs spell otherwise, and logs saved with Unix line ends. Each is told in a run and
// by kestra --check, and the report is as the files are read, as before.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "faults/bbs_directory.h"

namespace kestra::faults {
namespace {

namespace fs = std::filesystem;

const std::string kWarning = "kestra: warning: ";
const std::string kExclusionHead =
    "* KESTRA exclusion list: one file area per line\r\n* 9 is the sysop's private area\r\n";

// A copy of examples/bbs.
void CopyExample(const BbsDirectory& bbs) {
  for (const auto& entry : fs::directory_iterator(KESTRA_EXAMPLE_BBS)) {
    fs::copy(entry.path(), bbs.path() / entry.path().filename());
  }
}

std::string WithoutCarriageReturns(std::string text) {
  std::erase(text, '\r');
  return text;
}

// The example's uploads as a run lists them with area 9 published: the sysop's call goes on
// past PRIVATE.ARJ to NEWS.TXT.
std::string PublishedBody() {
  return ReportUploadLine("GAMES12.ZIP", "JANE Q DOE", "JANE") +
         ReportUploadLine("ANSIART.ZIP", "JANE Q DOE", "JANE") +
         ReportUploadLine("QMODEM.ZIP", "BOB SMITH", "BOB") +
         ReportUploadLine("PRIVATE.ARJ", "SYSOP", "SYSOP") +
         ReportUploadLine("NEWS.TXT", "SYSOP", "SYSOP") +
         ReportUploadLine("SUNSET.GIF", "MARIA GARCIA", "MARIA") +
         ReportUploadLine("MODEMS.TXT", "KEN (at) KENNY", "KEN") +
         ReportUploadLine("UTIL(at)2.ZIP", "LINDA CHU", "LINDA");
}

// The lines of kestra --check after "Report: NEWUP.BBS" up to the date, on the example's logs
// as they are in bbs, with uploads the "Uploads" line's value.
std::string ExampleLogLines(const BbsDirectory& bbs, const std::string& uploads,
                            const std::string& calls) {
  std::string lines;
  for (const char* log : {"ACTIVITY.001", "ACTIVITY.002"}) {
    lines += std::string(log == std::string("ACTIVITY.001") ? "Log 1: " : "Log 2: ") + log + ", " +
             std::to_string(bbs.Read(log).size()) + " bytes, " + calls + "\n";
  }
  return lines + "Uploads: " + uploads + "\n";
}

// The output of kestra --check with the report's date, when it is a date of the run's span,
// written as "<date>".
std::string WithDateMarked(std::string out, const RunClock& clock) {
  constexpr std::string_view kLead = "Report date: ";
  const size_t at = out.find(kLead);
  if (at == std::string::npos) return out;
  for (const std::string& date : clock.Dates()) {
    if (out.compare(at + kLead.size(), date.size(), date) == 0) {
      out.replace(at + kLead.size(), date.size(), "<date>");
    }
  }
  return out;
}

const std::string kOtherDay =
    "Report date: <date>, the day of the run; no log's first or last call is of that day\n";

TEST(LogWarnings, AnAreaSpeltOtherwiseThanInTheLogsIsTold) {
  static const struct {
    const char* typed;  // line 3 of KESTRA.EXC
    std::string warning;
  } cases[] = {
      {"09",
       "KESTRA.EXC line 3: area '09' is never named in the logs, but 'Area 9' is: its "
       "uploads are published\n"},
      {"Area 9",
       "KESTRA.EXC line 3: area 'Area 9' (kestra adds the word 'Area' itself) is never named in "
       "the logs, but 'Area 9' is: its uploads are published\n"},
      {"area  009",
       "KESTRA.EXC line 3: area 'area  009' (kestra adds the word 'Area' itself) is "
       "never named in the logs, but 'Area 9' is: its uploads are published\n"},
  };
  for (const auto& c : cases) {
    BbsDirectory bbs;
    CopyExample(bbs);
    bbs.Write("KESTRA.EXC", kExclusionHead + c.typed + "\r\n14\r\n");
    const ProcessResult run = bbs.Run();
    EXPECT_EQ(run.exitStatus, 0) << c.typed;
    EXPECT_EQ(run.err, kWarning + c.warning) << c.typed;
    EXPECT_FALSE(bbs.Exists("KESTRA.ERR")) << c.typed;
    EXPECT_EQ(CheckFinishedReport(bbs.Read("NEWUP.BBS"), PublishedBody(), 8, bbs.clock()), "")
        << c.typed;

    const ProcessResult check = bbs.Run(ErrorOutput::Captured, Invocation{{"--check"}, {}});
    EXPECT_EQ(check.exitStatus, 1) << c.typed;
    EXPECT_EQ(check.err, "") << c.typed;
    EXPECT_EQ(WithDateMarked(check.out, bbs.clock()),
              "Left out: (Area " + std::string(c.typed) + ") (Area 14)\nReport: NEWUP.BBS\n" +
                  ExampleLogLines(bbs, "8 to list, 1 left out: 1 in (Area 14)",
                                  "calls from 12/23/26 to 12/23/26") +
                  kOtherDay + kWarning + c.warning +
                  "A run would write the report, with the warnings above.\n")
        << c.typed;
  }
}

// Areas still match exactly, and an area the logs do not name is no slip: a private area with
// no upload today is normal.
TEST(LogWarnings, AreasTheLogsDoNotNameOtherwiseAreNoSlip) {
  static const struct {
    const char* name;
    std::string exclusions;
    std::string extraCall;  // a call appended to ACTIVITY.002
    std::string leftOut;    // the "Uploads" line's value
  } cases[] = {
      {"the shipped list", "", "", "6 to list, 2 left out: 1 in (Area 9), 1 in (Area 14)"},
      {"an area with no upload today", kExclusionHead + "9\r\n77\r\n14\r\n", "",
       "6 to list, 2 left out: 1 in (Area 9), 1 in (Area 14)"},
      {"an area listed twice", kExclusionHead + "9\r\n14\r\n9\r\n", "",
       "6 to list, 2 left out: 1 in (Area 9), 1 in (Area 14)"},
      {"a number that is not the same", kExclusionHead + "90\r\n19\r\n14\r\n", "",
       "8 to list, 1 left out: 1 in (Area 14)"},
      {"both spellings in the logs", kExclusionHead + "09\r\n14\r\n",
       LogCall("SUE LEE",
               {LogUploadLine("SUE.ZIP", 3), "      * File [OLD.ZIP] UPLOADED (Area 09)"}),
       "9 to list, 2 left out: 1 in (Area 09), 1 in (Area 14)"},
  };
  for (const auto& c : cases) {
    BbsDirectory bbs;
    CopyExample(bbs);
    if (!c.exclusions.empty()) bbs.Write("KESTRA.EXC", c.exclusions);
    if (!c.extraCall.empty()) bbs.Write("ACTIVITY.002", bbs.Read("ACTIVITY.002") + c.extraCall);
    const ProcessResult run = bbs.Run();
    EXPECT_EQ(run.exitStatus, 0) << c.name;
    EXPECT_EQ(run.err, "") << c.name;
    const ProcessResult check = bbs.Run(ErrorOutput::Captured, Invocation{{"--check"}, {}});
    EXPECT_EQ(check.exitStatus, 0) << c.name << "\n" << check.out;
    EXPECT_NE(check.out.find("Uploads: " + c.leftOut + "\n"), std::string::npos) << c.name << "\n"
                                                                                 << check.out;
  }
}

TEST(LogWarnings, LogsWithUnixLineEndsAreNamed) {
  const auto unixEnds = [](const std::string& log) {
    return kWarning + log +
           " has Unix line ends and no CR, so no line of it is read: keep the log as the BBS "
           "writes it\n";
  };
  BbsDirectory bbs;
  CopyExample(bbs);
  bbs.Write("ACTIVITY.001", WithoutCarriageReturns(bbs.Read("ACTIVITY.001")));
  // A short log cannot tell: a few lines of LF are not judged.
  bbs.Write("ACTIVITY.002",
            WithoutCarriageReturns(LogCall("SUE LEE", {LogUploadLine("A.ZIP", 3)})));
  const ProcessResult run = bbs.Run();
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.err, unixEnds("ACTIVITY.001"));
  EXPECT_EQ(CheckFinishedReport(bbs.Read("NEWUP.BBS"), NoUploadsBody(), 0, bbs.clock()), "");

  const ProcessResult check = bbs.Run(ErrorOutput::Captured, Invocation{{"--check"}, {}});
  EXPECT_EQ(check.exitStatus, 1);
  EXPECT_EQ(WithDateMarked(check.out, bbs.clock()),
            "Left out: (Area 9) (Area 14)\nReport: NEWUP.BBS\n" +
                ExampleLogLines(bbs, "0 to list, none left out", "no call") +
                "Report date: <date>, the day of the run\n" + unixEnds("ACTIVITY.001") +
                "A run would write the report, with the warnings above.\n");

  // A log too long to be one line fails the run, and the warning says why.
  std::string longLog;
  while (longLog.size() < 40000) longLog += WithoutCarriageReturns(kFirstLog);
  bbs.Write("ACTIVITY.002", longLog);
  const ProcessResult failed = bbs.Run();
  EXPECT_EQ(failed.exitStatus, 1);
  EXPECT_EQ(failed.err, unixEnds("ACTIVITY.001") + unixEnds("ACTIVITY.002") +
                            "kestra: KESTRA could not find ACTIVITY.002 (cannot read "
                            "'ACTIVITY.002': line longer than 32767 bytes)\n");
}

}  // namespace
}  // namespace kestra::faults
