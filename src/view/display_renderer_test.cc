/*
 * Renders small display files held in string literals and checks the grid that comes back. The
 * tests go through RenderDisplayFile, so code recognition and drawing are exercised together.
 * RowText flattens a grid into one string, which lets layout cases sit in a table and lets the
 * event test record what the grid held at each callback. Colour tests look at the cells
 * themselves, since RowText leaves colour out.
 */
#include "view/display_renderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestra {
namespace {

// The grid's rows as their bytes, each row followed by "|".
std::string RowText(const ScreenGrid& grid) {
  // A row without cells still adds its "|", so "ABC\r\n" gives "ABC||": the second bar is the
  // empty row the cursor moved to.
  std::string text;
  for (const auto& row : grid.rows()) {
    for (const ScreenCell& cell : row) text += static_cast<char>(cell.byte);
    text += "|";
  }
  return text;
}

std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

// The grid wraps as soon as column 80 is filled, so after 80 characters the cursor is already on a
// new row and a CR LF ends that empty one. Tab stops are 8 columns apart: "AB\tC" pads columns 2
// to 7 with six blanks. The Ctrl-Z literal is split in two because "\x1ACD" would be read as one
// long hex escape.
TEST(RenderDisplayFile, LaysTextOutIn80Columns) {
  static const struct {
    const char* name;
    std::string file;
    std::string rows;
  } cases[] = {
      {"empty file", "", "|"},
      {"one line", "ABC\r\n", "ABC||"},
      {"last line without a line end", "ABC\r\nDE", "ABC|DE|"},
      {"lone LF ends a line", "A\nB", "A|B|"},
      {"lone CR ends a line", "A\rB", "A|B|"},
      {"CR LF is one line end", "A\r\n\r\nB", "A||B|"},
      {"LF CR is two", "A\n\rB", "A||B|"},
      {"79 columns fit", Repeat('x', 79) + "\r\nB", Repeat('x', 79) + "|B|"},
      {"80 columns fill the row and the line end adds an empty one", Repeat('x', 80) + "\r\nB",
       Repeat('x', 80) + "||B|"},
      {"81 columns wrap", Repeat('x', 81) + "\r\nB", Repeat('x', 80) + "|x|B|"},
      {"a long line wraps more than once", Repeat('x', 170),
       Repeat('x', 80) + "|" + Repeat('x', 80) + "|" + Repeat('x', 10) + "|"},
      {"codes take no columns", "@0C@" + Repeat('x', 79) + "@0A@\r\nB", Repeat('x', 79) + "|B|"},
      {"tab to the next stop", "AB\tC", "AB      C|"},
      {"tab at a stop moves a whole stop", "ABCDEFGH\tC", "ABCDEFGH        C|"},
      {"tab at column 79 fills the row", Repeat('x', 78) + "\tC", Repeat('x', 78) + "  |C|"},
      {"Ctrl-Z ends the file",
       "AB\x1A"
       "CD\r\nEF",
       "AB|"},
      {"control bytes are glyphs", "\x01\x1B[0m", "\x01\x1B[0m|"},
      {"unknown code shown as it stands", "@FOO@", "@FOO@|"},
      {"board name", "to: @BBS@.", "to: your BBS.|"},
      {"no stop shows nothing", "A@NOSTOP@B", "AB|"},
      {"pause shows nothing", "A@PAUSE@B", "AB|"},
      {"clear screen drops what came before", "OLD\r\n@CLS@NEW", "NEW|"},
      {"clear screen mid-line starts at the top left", "AB@CLS@CD\r\n", "CD||"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RowText(RenderDisplayFile(c.file, "your BBS")), c.rows) << c.name;
  }
}

TEST(RenderDisplayFile, ColourCodesColourTheCellsAfterThem) {
  const ScreenGrid grid = RenderDisplayFile("A@1F@B@0c@\r\nC", "your BBS");
  // The size checks are ASSERTs because the lines below index into the rows and cells; going on
  // with a shorter grid would read out of range.
  ASSERT_EQ(grid.rows().size(), 2u);
  const auto& first = grid.rows()[0];
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0], (ScreenCell{'A', {7, 0}})) << "a display starts light grey on black";
  // TextColour lists the foreground first while the code gives the background first, so "@1F@"
  // becomes {15, 1}.
  EXPECT_EQ(first[1], (ScreenCell{'B', {15, 1}})) << "@1F@ is white on blue";
  EXPECT_EQ(grid.rows()[1][0], (ScreenCell{'C', {12, 0}})) << "@0c@ is light red on black";
}

// A clear empties the grid but leaves the current colour alone: X is drawn with foreground 14 on
// background 1, set before the clear.
TEST(RenderDisplayFile, ColourLastsOverClearScreen) {
  const ScreenGrid grid = RenderDisplayFile("@1E@@CLS@X", "your BBS");
  EXPECT_EQ(grid.rows()[0][0], (ScreenCell{'X', {14, 1}}));
}

// The board name here contains the bytes of a colour code. They must appear as five ordinary cells
// and leave the colour at {11, 0}, which shows that the name is not parsed for codes again.
TEST(RenderDisplayFile, BoardNameIsShownAsItStands) {
  const ScreenGrid grid = RenderDisplayFile("@0B@@BBS@", "A@0C@\x82");
  std::string shown;
  for (const ScreenCell& cell : grid.rows()[0]) {
    shown += static_cast<char>(cell.byte);
    EXPECT_EQ(cell.colour, (TextColour{11, 0}));
  }
  EXPECT_EQ(shown, "A@0C@\x82");
}

TEST(RenderDisplayFile, ReportsClearsAndPausesWithTheGridAsItStands) {
  std::vector<std::string> seen;
  const auto onEvent = [&](DisplayEvent event, const ScreenGrid& grid) {
    // The grid is turned into text inside the callback because later bytes go on changing it.
    seen.push_back((event == DisplayEvent::Pause ? "pause " : "cls ") + RowText(grid));
  };
  const ScreenGrid grid = RenderDisplayFile("A\r\n@PAUSE@B@CLS@C@PAUSE@\r\n", "x", onEvent);
  // Text ahead of a code is already drawn when its event arrives: the clear still sees "A|B|", and
  // the second pause sees only the C written since.
  EXPECT_EQ(seen, (std::vector<std::string>{"pause A||", "cls A|B|", "pause C|"}));
  EXPECT_EQ(RowText(grid), "C||");
}

}  // namespace
}  // namespace kestra
