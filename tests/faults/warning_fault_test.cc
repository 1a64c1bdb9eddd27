// Slips in KESTRA.EXC and KESTRA.DAT that a sysop plausibly makes: each is read as before, and
// kestra says on standard error what the reading does to the report. Files that mean what
// they say warn about nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "faults/bbs_directory.h"

namespace kestra::faults {
namespace {

// Runs kestra over two fixed logs with varying KESTRA.EXC and KESTRA.DAT, and checks which uploads
// reach the report and what lands on standard error. Each entry of the two case tables holds both
// files and the expected outcome, and RunCase plays it in a BBS directory of its own. The report's
// upload lines show how the files were read: A and B appear when areas 9 and 14 are not left out,
// C comes from the first log and D from the second. One table expects exact warnings, the other an
// empty standard error.
const std::string kPrivate = "* private areas\r\n9\r\n14\r\n";
// Lists both logs, so with this configuration an upload absent from the report was left out by
// KESTRA.EXC.
const std::string kTwoLogs = "NEWUP\r\n001\r\n002\r\n";

// Uploads to area 9 and 14 (the private ones) and to area 3, in two logs.
void WriteLogs(const BbsDirectory& bbs) {
  // Call order here is line order in the report, so the expected bodies keep A, B, C, D in
  // sequence and drop what is left out.
  bbs.Write("ACTIVITY.001", LogCall("JANE Q DOE", {LogUploadLine("A.ZIP", 9)}) +
                                LogCall("BOB SMITH", {LogUploadLine("B.ZIP", 14)}) +
                                LogCall("SUE LEE", {LogUploadLine("C.ZIP", 3)}));
  // No case leaves out area 3, so kD is absent from a body only when ACTIVITY.002 was not read.
  bbs.Write("ACTIVITY.002", LogCall("KEN KENNY", {LogUploadLine("D.ZIP", 3)}));
}

// The names in kA to kD must match those WriteLogs puts in the logs, because the report is checked
// against these lines.
const std::string kA = ReportUploadLine("A.ZIP", "JANE Q DOE", "JANE");
const std::string kB = ReportUploadLine("B.ZIP", "BOB SMITH", "BOB");
const std::string kC = ReportUploadLine("C.ZIP", "SUE LEE", "SUE");
const std::string kD = ReportUploadLine("D.ZIP", "KEN KENNY", "KEN");

// Both ends are included: Numbered(20, 44) gives 25 lines, a full list of areas, and names none of
// the areas 3, 9 and 14 that the logs use.
std::string Numbered(int from, int to) {
  std::string lines;
  for (int i = from; i <= to; ++i) lines += std::to_string(i) + "\r\n";
  return lines;
}

// Builds both a long extension list and the body it must produce: 001 listed 25 times reads
// ACTIVITY.001 25 times, so kC is expected 25 times.
std::string Repeated(std::string_view text, int count) {
  std::string repeated;
  for (int i = 0; i < count; ++i) repeated += text;
  return repeated;
}

// One pair of input files with everything the run must produce from it. The total has to equal the
// number of lines in body, counting repeats.
struct FilesCase {
  const char* name;
  std::string exclusions;
  std::string configuration;
  const char* report;  // where the report is written
  std::string body;    // its upload lines, as the files are read
  uint64_t total;
  std::string err;  // standard error, exactly
};

// A warning must not turn into a failure, so every case, with or without a slip, expects exit
// status 0, nothing on standard output, no KESTRA.ERR and a finished report.
void RunCase(const FilesCase& c) {
  BbsDirectory bbs;
  bbs.Write("KESTRA.EXC", c.exclusions);
  bbs.Write("KESTRA.DAT", c.configuration);
  WriteLogs(bbs);
  // The case that writes to DISPLAY\NEW UP needs this directory, since kestra does not create a
  // missing one; the other cases ignore it.
  std::filesystem::create_directory(bbs.path() / "DISPLAY");
  const ProcessResult result = bbs.Run();
  EXPECT_EQ(result.exitStatus, 0) << c.name;
  EXPECT_EQ(result.out, "") << c.name;
  EXPECT_EQ(result.err, c.err) << c.name;
  EXPECT_FALSE(bbs.Exists("KESTRA.ERR")) << c.name;
  // Stops this case before a report that is not there is read. ASSERT_TRUE returns from RunCase
  // only, so the caller's loop goes on to the next case.
  ASSERT_TRUE(bbs.Exists(c.report)) << c.name;
  EXPECT_EQ(CheckFinishedReport(bbs.Read(c.report), c.body, c.total, bbs.clock()), "") << c.name;
}

TEST(Warnings, EachSlipIsToldAndTheReportIsAsBefore) {
  const std::string w = "kestra: warning: ";
  // An empty field ends a list, and what follows it is lost. With "9,,14" area 9 is taken, the
  // field between the commas is empty, and 14 is never reached: A is left out, B is published, and
  // the body is kB + kC + kD with a total of 3. In KESTRA.DAT the same slip loses a log instead of
  // publishing an area.
  const FilesCase cases[] = {
      {"empty line before the areas", "\r\n9\r\n14\r\n", kTwoLogs, "NEWUP.BBS", kA + kB + kC + kD,
       4,
       w + "KESTRA.EXC line 1: empty line, so the list of left-out areas ends here and areas 9 "
           "and 14 below it are published\n"},
      {"empty line between the areas", "* private areas\r\n9\r\n\r\n14\r\n", kTwoLogs, "NEWUP.BBS",
       kB + kC + kD, 3,
       w + "KESTRA.EXC line 3: empty line, so the list of left-out areas ends here and area 14 "
           "below it is published\n"},
      {"an area beginning with * after the first one published",
       "* left-out areas\r\n\r\n9\r\n*SYSOP\r\n", kTwoLogs, "NEWUP.BBS", kA + kB + kC + kD, 4,
       w + "KESTRA.EXC line 2: empty line, so the list of left-out areas ends here and areas 9 "
           "and *SYSOP below it are published\n"},
      {"comma at the end of each area's line", "9,\r\n14,\r\n", kTwoLogs, "NEWUP.BBS", kB + kC + kD,
       3,
       w + "KESTRA.EXC line 1: comma at the end of the line, so the list of left-out areas ends "
           "here and area 14 below it is published\n"},
      {"two commas in a row", "9,,14\r\n", kTwoLogs, "NEWUP.BBS", kB + kC + kD, 3,
       w + "KESTRA.EXC line 1: two commas in a row, so the list of left-out areas ends here and "
           "area 14 after it is published\n"},
      {"two areas on a line without a comma", "* private areas\r\n9 14\r\n", kTwoLogs, "NEWUP.BBS",
       kA + kB + kC + kD, 4,
       w + "KESTRA.EXC line 2: area '9 14' holds a blank between numbers, so it is one area of "
           "that name and areas 9 and 14 are published\n"},
      {"a 26th area", Numbered(20, 44) + "9\r\n14\r\n", kTwoLogs, "NEWUP.BBS", kA + kB + kC + kD, 4,
       w + "KESTRA.EXC line 26: more than 25 areas, so the list ends at 25 and areas 9 and 14 "
           "from here on are published\n"},
      {"comma at the end of an extension's line", kPrivate, "NEWUP\r\n001,\r\n002\r\n", "NEWUP.BBS",
       kC, 1,
       w + "KESTRA.DAT line 2: comma at the end of the line, so the list of logs ends here and "
           "ACTIVITY.002 below it is never read\n"},
      {"empty line between extensions", kPrivate, "NEWUP\n001\n\n002\n", "NEWUP.BBS", kC, 1,
       w + "KESTRA.DAT line 3: empty line, so the list of logs ends here and ACTIVITY.002 below "
           "it is never read\n"},
      {"a blank after the report name", kPrivate, "NEWUP \r\n001\r\n002\r\n", "NEWUP .BBS", kC + kD,
       2,
       w + "KESTRA.DAT line 1: the report name ends in a blank, so the report is written to "
           "'NEWUP .BBS'\n"},
      {"the report name with its extension", kPrivate, "NEWUP.BBS\r\n001\r\n002\r\n",
       "NEWUP.BBS.BBS", kC + kD, 2,
       w + "KESTRA.DAT line 1: the report name ends in '.BBS', which kestra adds itself, so the "
           "report is written to 'NEWUP.BBS.BBS'\n"},
      {"a 26th extension", kPrivate, "NEWUP\r\n" + Repeated("001\r\n", 25) + "002\r\n", "NEWUP.BBS",
       Repeated(kC, 25), 25,
       w + "KESTRA.DAT line 27: more than 25 log extensions, so the list of logs ends at 25 and "
           "ACTIVITY.002 from here on is never read\n"},
      {"two slips, each told", "\r\n9\r\n", "NEWUP\r\n001,,002\r\n", "NEWUP.BBS", kA + kB + kC, 3,
       w +
           "KESTRA.EXC line 1: empty line, so the list of left-out areas ends here and area 9 "
           "below it is published\n" +
           w +
           "KESTRA.DAT line 2: two commas in a row, so the list of logs ends here and "
           "ACTIVITY.002 after it is never read\n"},
  };
  for (const FilesCase& c : cases) RunCase(c);
}

TEST(Warnings, FilesThatSayWhatTheyMeanWarnAboutNothing) {
  // These come close to a slip without being one. Numbered(20, 42) gives 23 areas, and 9 and 14
  // make exactly 25; 24 times 001 plus 002 also makes 25, so neither list is cut. Empty lines at
  // the end have no entry below them to lose, and the quotes keep the comma of "Area 6, east"
  // inside one field.
  const FilesCase cases[] = {
      {"the usual files", kPrivate, kTwoLogs, "NEWUP.BBS", kC + kD, 2, ""},
      {"areas on one line with commas", "9,14\r\n", kTwoLogs, "NEWUP.BBS", kC + kD, 2, ""},
      {"comment lines before the first area", "* one\r\n* two\r\n9\r\n14\r\n", kTwoLogs,
       "NEWUP.BBS", kC + kD, 2, ""},
      {"an area that is a word", "SYSOP\r\n9\r\n14\r\n", kTwoLogs, "NEWUP.BBS", kC + kD, 2, ""},
      {"an area of words with a blank", "\"Area 6, east\"\r\n9\r\n14\r\n", kTwoLogs, "NEWUP.BBS",
       kC + kD, 2, ""},
      // The field that ends the file is used: a one-line list leaves its area out.
      {"one area, no line end", "9", kTwoLogs, "NEWUP.BBS", kB + kC + kD, 3, ""},
      {"one area and its line end", "14\n", kTwoLogs, "NEWUP.BBS", kA + kC + kD, 3, ""},
      {"empty lines at the end", kPrivate + "\r\n\r\n", "NEWUP\r\n001\r\n002\r\n\r\n\r\n",
       "NEWUP.BBS", kC + kD, 2, ""},
      {"extensions on one line with commas", kPrivate, "NEWUP\r\n001,002\r\n", "NEWUP.BBS", kC + kD,
       2, ""},
      {"exactly 25 areas and 25 extensions", Numbered(20, 42) + "9\r\n14\r\n",
       "NEWUP\r\n" + Repeated("001\r\n", 24) + "002\r\n", "NEWUP.BBS", Repeated(kC, 24) + kD, 25,
       ""},
      {"a report path with blanks inside", kPrivate, "DISPLAY\\NEW UP\r\n001\r\n002\r\n",
       "DISPLAY/NEW UP.BBS", kC + kD, 2, ""},
  };
  for (const FilesCase& c : cases) RunCase(c);
}

}  // namespace
}  // namespace kestra::faults
