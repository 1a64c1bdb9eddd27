/*
 * Checks the text told after a run by handing hand-made outcomes and warnings to the formatting
 * functions and comparing whole strings, newlines included. No run takes place and no file is
 * touched, so a case holds just the fields its line depends on and leaves the rest at their
 * defaults. Control bytes are put into warnings, messages, causes and report names alike, because
 * each line builder has to call the escaping itself.
 */
#include "run/outcome_lines.h"

#include <gtest/gtest.h>

#include <csignal>

#include "base/platform.h"

namespace kestra {
namespace {

// The cases sit at the edges of the escaped ranges: 0x7F is escaped while '~' (0x7E) is not, and
// 0x9F is the last byte whose treatment depends on the platform while 0xA0 is kept. The text with
// a zero byte is built with its length, 3, since a plain literal would end at the zero.
TEST(OutcomeLinesTest, ControlBytesEscaped) {
  static const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {"C:\\WILDCAT\\NEWUP.BBS", "C:\\WILDCAT\\NEWUP.BBS"},
      {"\x1b[2J", "\\x1B[2J"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"\r\n\t", "\\x0D\\x0A\\x09"},
      {"\x7f", "\\x7F"},
      {"\x80\x8a\x9b\x9f",
       platform::kConsoleShowsBytes128To159 ? "\x80\x8a\x9b\x9f" : "\\x80\\x8A\\x9B\\x9F"},
      {"\xa0\xe9\xff ~", "\xa0\xe9\xff ~"},
      {"REN\xc3\xa9", "REN\xc3\xa9"},  // UTF-8 text stays readable
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeControlBytes(c.text), c.expected) << c.expected;
}

TEST(OutcomeLinesTest, WarningLines) {
  EXPECT_EQ(WarningLines({}), "");
  EXPECT_EQ(WarningLines({{"KESTRA.EXC", 1, "empty line, so the list ends here"},
                          {"KESTRA.DAT", 27, "area '\x1b[2J' is odd"},
                          {"ACTIVITY.001", 0, "has Unix line ends"}}),
            "kestra: warning: KESTRA.EXC line 1: empty line, so the list ends here\n"
            "kestra: warning: KESTRA.DAT line 27: area '\\x1B[2J' is odd\n"
            "kestra: warning: ACTIVITY.001 has Unix line ends\n");
}

// A case prints something when failed is set, stopSignal is not 0 or a diagnostic is there. The
// closing-window case has stopSignal 0, as RunProgram leaves it once the report is in place, so it
// expects no text at all.
TEST(OutcomeLinesTest, ErrorLines) {
  static const struct {
    const char* name;
    RunOutcome outcome;
    std::string expected;
  } cases[] = {
      {"finished", RunOutcome{.uploadTotal = 3, .reportName = "NEWUP.BBS"}, ""},
      {"failure with its cause",
       RunOutcome{.failed = true,
                  .message = "KESTRA could not write C:\\WILDCAT\\DISPLAY\\NEWUP.BBS",
                  .cause = "cannot create 'C:/WILDCAT/DISPLAY/NEWUP.BBS': No such file or "
                           "directory"},
       "kestra: KESTRA could not write C:\\WILDCAT\\DISPLAY\\NEWUP.BBS (cannot create "
       "'C:/WILDCAT/DISPLAY/NEWUP.BBS': No such file or directory)\n"},
      {"failure without a cause", RunOutcome{.failed = true, .message = "KESTRA.DAT not found"},
       "kestra: KESTRA.DAT not found\n"},
      {"error log unwritable too",
       RunOutcome{.failed = true,
                  .message = "KESTRA.EXC not found",
                  .cause = "cannot open 'KESTRA.EXC': No such file or directory",
                  .diagnostic = "kestra: cannot write the error log: 'KESTRA.ERR': Is a directory"},
       "kestra: KESTRA.EXC not found (cannot open 'KESTRA.EXC': No such file or directory)\n"
       "kestra: cannot write the error log: 'KESTRA.ERR': Is a directory\n"},
      {"stopped", RunOutcome{.stopSignal = SIGINT, .message = "KESTRA was stopped by SIGINT"},
       "kestra: KESTRA was stopped by SIGINT\n"},
      {"stopped in the closing window", RunOutcome{.finished = true, .uploadTotal = 1}, ""},
      {"control bytes from the configuration",
       RunOutcome{.failed = true,
                  .message = "KESTRA could not find ACTIVITY.\x1b]0;x\a",
                  .cause = "cannot open 'ACTIVITY.\x1b]0;x\a': No such file or directory"},
       "kestra: KESTRA could not find ACTIVITY.\\x1B]0;x\\x07 (cannot open "
       "'ACTIVITY.\\x1B]0;x\\x07': No such file or directory)\n"},
  };
  // The case's name is printed on a mismatch, as the loop runs them all from one line.
  for (const auto& c : cases) EXPECT_EQ(ErrorLines(c.outcome), c.expected) << c.name;
}

TEST(OutcomeLinesTest, SummaryAndExitStatus) {
  EXPECT_EQ(SummaryLine(RunOutcome{.uploadTotal = 6, .reportName = "DISPLAY/NEWUP.BBS"}),
            "kestra: 6 uploads listed in DISPLAY/NEWUP.BBS\n");
  EXPECT_EQ(SummaryLine(RunOutcome{.uploadTotal = 1, .reportName = "NEWUP.BBS"}),
            "kestra: 1 upload listed in NEWUP.BBS\n");
  EXPECT_EQ(SummaryLine(RunOutcome{.uploadTotal = 0, .reportName = "/srv/bbs/c/NEWUP.BBS"}),
            "kestra: 0 uploads listed in /srv/bbs/c/NEWUP.BBS\n");
  EXPECT_EQ(SummaryLine(RunOutcome{.uploadTotal = 2, .reportName = "NEW\x1bUP.BBS"}),
            "kestra: 2 uploads listed in NEW\\x1BUP.BBS\n");
  // A default outcome counts as success: the status looks at failed alone, not at finished.
  EXPECT_EQ(ExitStatus(RunOutcome{}), 0);
  EXPECT_EQ(ExitStatus(RunOutcome{.failed = true}), 1);
}

}  // namespace
}  // namespace kestra
