/*
 * Checks the text that DisplayAsText makes of display files, from the codes in the input to the
 * exact bytes of the output. The sample report is compared with a golden file in each of two
 * styles, while a table of short inputs covers line ends, wrapping, colour runs and clearing one
 * at a time. The last test supplies a pause handler that takes the text away at each pause, so it
 * also shows where the writer resumes.
 */
#include "view/terminal_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/golden_file.h"
#include "support/report_fixture.h"

namespace kestra {
namespace {

// The fields are colour, then clearScreen. The table below also tries each of them alone.
constexpr TerminalStyle kPlain{false, false};
constexpr TerminalStyle kTerminal{true, true};

TEST(DisplayAsText, SampleReportAsPlainText) {
  EXPECT_EQ(DisplayAsText(SampleReport(), "your BBS", kPlain), ReadGolden("sample_report.txt"));
}

TEST(DisplayAsText, SampleReportOnAColourTerminal) {
  EXPECT_EQ(DisplayAsText(SampleReport(), "your BBS", kTerminal), ReadGolden("sample_report.ansi"));
}

TEST(DisplayAsText, SmallDisplays) {
  // Without a colour code the expected text starts with 37;40, the colours a display begins in.
  // The two terminal cases that clear after an A expect the same bytes: after a line end the row
  // is already finished, and mid-row the clear finishes it. In the wrapping case the 80th x fills
  // the row, so the 81st starts a new one and needs its colour again.
  static const struct {
    const char* name;
    std::string file;
    TerminalStyle style;
    std::string text;
  } cases[] = {
      {"plain rows", "AB\r\nC\r\n", kPlain, "AB\nC\n"},
      {"unfinished last row is ended", "AB", kPlain, "AB\n"},
      {"empty rows kept", "\r\n\r\nA\r\n", kPlain, "\n\nA\n"},
      {"plain has no escapes", "@1F@A@0C@B\r\n", kPlain, "AB\n"},
      {"glyphs as UTF-8", "\xCD\xB3\x82\r\n", kPlain, "\u2550\u2502\u00E9\n"},
      {"escape byte never reaches the terminal", "\x1B[2J\r\n", kTerminal,
       "\x1b[37;40m\u2190[2J\x1b[0m\n"},
      {"colour set once per run", "@0C@AB@1F@C\r\n", kTerminal,
       "\x1b[91;40mAB\x1b[97;44mC\x1b[0m\n"},
      {"colour set again on each row", "@0A@A\r\nB\r\n", kTerminal,
       "\x1b[92;40mA\x1b[0m\n\x1b[92;40mB\x1b[0m\n"},
      {"empty row has no escapes", "@0A@A\r\n\r\nB\r\n", kTerminal,
       "\x1b[92;40mA\x1b[0m\n\n\x1b[92;40mB\x1b[0m\n"},
      {"wrapped row ends like any other", "@07@" + std::string(81, 'x'), kTerminal,
       "\x1b[37;40m" + std::string(80, 'x') + "\x1b[0m\n\x1b[37;40mx\x1b[0m\n"},
      {"clear screen on a terminal", "A\r\n@CLS@B\r\n", kTerminal,
       "\x1b[37;40mA\x1b[0m\n\x1b[H\x1b[2J\x1b[37;40mB\x1b[0m\n"},
      {"clear mid-row ends the row first", "A@CLS@B", kTerminal,
       "\x1b[37;40mA\x1b[0m\n\x1b[H\x1b[2J\x1b[37;40mB\x1b[0m\n"},
      {"clear screen in plain text keeps both", "A\r\n@CLS@B\r\n", kPlain, "A\nB\n"},
      {"colour without clearing", "@CLS@@0C@A\r\n", TerminalStyle{true, false},
       "\x1b[91;40mA\x1b[0m\n"},
      {"clearing without colour", "A@CLS@B", TerminalStyle{false, true}, "A\n\x1b[H\x1b[2JB\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DisplayAsText(c.file, "your BBS", c.style), c.text) << c.name;
  }
}

TEST(DisplayAsText, PauseGetsTheTextSoFarAndTheRestFollows) {
  std::vector<std::string> sent;
  std::vector<TextColour> colours;
  std::vector<std::size_t> columns;
  const auto onPause = [&](std::string& textSoFar, TextColour colour, std::size_t column) {
    sent.push_back(textSoFar);
    colours.push_back(colour);
    columns.push_back(column);
    // Taking the text is the handler's job: left in place, it would come again at the second pause
    // and in the final result.
    textSoFar.clear();
  };
  const std::string rest =
      DisplayAsText("@0C@AB@PAUSE@CD\r\nE@1E@@PAUSE@", "your BBS", kTerminal, onPause);
  // The first pause comes mid-row: the colour is set back while waiting and set again after.
  EXPECT_EQ(sent, (std::vector<std::string>{"\x1b[91;40mAB\x1b[0m",
                                            "\x1b[91;40mCD\x1b[0m\n\x1b[91;40mE\x1b[0m"}));
  // The second pause comes after the E, with its row unfinished and its colour already set back.
  // Finish therefore adds only the line end.
  EXPECT_EQ(rest, "\n");
  // Each pause is told the display's colour and the cursor's column, for its prompt.
  EXPECT_EQ(colours, (std::vector<TextColour>{{12, 0}, {14, 1}}));
  // The first pause follows AB, at column 2, and the second follows E, at column 1 of the next
  // row. The change to 1E just before it reaches the handler but leaves no escape in the text,
  // because no cell was written in that colour.
  EXPECT_EQ(columns, (std::vector<std::size_t>{2, 1}));
}

}  // namespace
}  // namespace kestra
