// Tests of the console cell grid and its print rules.
#include "console/console.h"

#include <gtest/gtest.h>

#include <string>

namespace kestra {
namespace {

// The bytes of row, columns first to last.
std::string RowBytes(const Console& console, int row, int first, int last) {
  // Both ends are included, and the bytes stay in code page 437, so they compare directly with
  // what was written.
  std::string bytes;
  for (int column = first; column <= last; ++column) {
    bytes += static_cast<char>(console.Cell(row, column).glyph);
  }
  return bytes;
}

TEST(ConsoleTest, StartsBlankInLightGreyOnBlackWithTheCursorHome) {
  const Console console;
  EXPECT_EQ(console.CursorRow(), 1);
  EXPECT_EQ(console.CursorColumn(), 1);
  EXPECT_EQ(console.Foreground(), 7);
  EXPECT_EQ(console.Background(), 0);
  for (int row = 1; row <= kConsoleRows; ++row) {
    for (int column = 1; column <= kConsoleColumns; ++column) {
      // The parentheses keep the commas inside the braces from being taken as separators of the
      // macro's arguments.
      ASSERT_EQ(console.Cell(row, column), (ConsoleCell{' ', 7, 0})) << row << "," << column;
    }
  }
}

TEST(ConsoleTest, WriteAtCursorWritesInTheCurrentColoursAndMovesRight) {
  Console console;
  console.SetColours(14, 2);
  console.MoveCursor(3, 10);
  console.WriteAtCursor("AB\xC9");
  // The second write continues where the first stopped, so a change of colours must affect neither
  // the cursor nor the cells already written.
  console.SetColours(4, 7);
  console.WriteAtCursor("C");
  EXPECT_EQ(console.Cell(3, 10), (ConsoleCell{'A', 14, 2}));
  EXPECT_EQ(console.Cell(3, 11), (ConsoleCell{'B', 14, 2}));
  // Where char is signed, '\xC9' is negative; the cell must still hold 0xC9, which the cast to
  // unsigned char in WriteAtCursor ensures.
  EXPECT_EQ(console.Cell(3, 12), (ConsoleCell{0xC9, 14, 2}));
  EXPECT_EQ(console.Cell(3, 13), (ConsoleCell{'C', 4, 7}));
  EXPECT_EQ(console.Cell(3, 9), (ConsoleCell{' ', 7, 0}));
  EXPECT_EQ(console.CursorRow(), 3);
  EXPECT_EQ(console.CursorColumn(), 14);
}

// The wrap happens when column 80 itself is written, not when the cursor arrives there. After 79
// bytes the row is still 5, so the line end that follows moves down one row and leaves no empty
// row between.
TEST(ConsoleTest, SeventyNineBytesFromColumnOneLeaveTheCursorInColumnEighty) {
  Console console;
  console.MoveCursor(5, 1);
  console.WriteAtCursor(std::string(79, 'x'));
  EXPECT_EQ(console.CursorRow(), 5);
  EXPECT_EQ(console.CursorColumn(), 80);
  console.NewLine();
  EXPECT_EQ(console.CursorRow(), 6);
  EXPECT_EQ(console.CursorColumn(), 1);
}

TEST(ConsoleTest, AByteInColumnEightyWrapsToTheNextRow) {
  Console console;
  console.MoveCursor(5, 80);
  // The first byte fills column 80 and wraps at once, so the second lands in row 6, column 1, and
  // leaves the cursor in column 2.
  console.WriteAtCursor("ab");
  EXPECT_EQ(console.Cell(5, 80).glyph, 'a');
  EXPECT_EQ(console.Cell(6, 1).glyph, 'b');
  EXPECT_EQ(console.CursorRow(), 6);
  EXPECT_EQ(console.CursorColumn(), 2);
}

TEST(ConsoleTest, ALineEndOnTheLastRowScrollsUpOneRow) {
  Console console;
  console.MoveCursor(1, 1);
  console.WriteAtCursor("top");
  console.MoveCursor(25, 1);
  console.WriteAtCursor("bottom");
  // The colours change after both texts are written, so the check of row 25 shows that the row
  // scrolled in takes the current colours, not those of the text that stood there.
  console.SetColours(11, 1);
  console.NewLine();
  EXPECT_EQ(RowBytes(console, 1, 1, 3), "   ");
  // The text moves up with its row from 25 to 24, while the old row 1 is lost and the cursor stays
  // on row 25.
  EXPECT_EQ(RowBytes(console, 24, 1, 6), "bottom");
  EXPECT_EQ(console.Cell(25, 1), (ConsoleCell{' ', 11, 1}));
  EXPECT_EQ(console.CursorRow(), 25);
  EXPECT_EQ(console.CursorColumn(), 1);
}

TEST(ConsoleTest, ClearScreenFillsWithSpacesInTheCurrentColoursAndHomesTheCursor) {
  Console console;
  console.MoveCursor(12, 40);
  console.WriteAtCursor("text");
  // The foreground differs from the initial 7, so cells that ClearScreen missed would fail the
  // comparison even if they were blank.
  console.SetColours(11, 0);
  console.ClearScreen();
  EXPECT_EQ(console.CursorRow(), 1);
  EXPECT_EQ(console.CursorColumn(), 1);
  for (int row = 1; row <= kConsoleRows; ++row) {
    for (int column = 1; column <= kConsoleColumns; ++column) {
      ASSERT_EQ(console.Cell(row, column), (ConsoleCell{' ', 11, 0})) << row << "," << column;
    }
  }
}

// Row and column are clamped separately: in "row zero" the row becomes 1 while column 5 is kept.
TEST(ConsoleTest, MoveCursorKeepsTheCursorOnTheScreen) {
  static const struct {
    const char* name;
    int row, column, expectRow, expectColumn;
  } cases[] = {
      {"inside", 14, 66, 14, 66},
      {"corner", 25, 80, 25, 80},
      {"row zero", 0, 5, 1, 5},
      {"column past the edge", 3, 81, 3, 80},
      {"row past the bottom", 26, 1, 25, 1},
  };
  for (const auto& c : cases) {
    Console console;
    console.MoveCursor(c.row, c.column);
    EXPECT_EQ(console.CursorRow(), c.expectRow) << c.name;
    EXPECT_EQ(console.CursorColumn(), c.expectColumn) << c.name;
  }
}

// The columns left include the cursor's own: from column 12 they are 80 - 12 + 1 = 69, so 69 bytes
// stay on the row and 70 go to the next. From column 1 no line end is written, so 85 bytes start
// in row 4 and run over into row 5.
TEST(ConsolePrintTextTest, ALineEndComesFirstOnlyWhenTheTextDoesNotFitTheRestOfTheRow) {
  static const struct {
    const char* name;
    int column;
    int length;
    int expectRow, expectColumn;  // where the first byte lands
  } cases[] = {
      {"first column, a full row", 1, 80, 4, 1},
      {"first column, longer than a row", 1, 85, 4, 1},
      {"column 12, exactly the 69 columns left", 12, 69, 4, 12},
      {"column 12, one more than fits", 12, 70, 5, 1},
      {"column 80, one byte", 80, 1, 4, 80},
      {"column 80, two bytes", 80, 2, 5, 1},
      {"column 28, an empty text", 28, 0, 4, 28},
  };
  for (const auto& c : cases) {
    Console console;
    console.MoveCursor(4, c.column);
    console.PrintText(std::string(c.length, 'x'));
    // An empty text leaves no byte to look for, so only the unmoved cursor can be checked.
    if (c.length == 0) {
      EXPECT_EQ(console.CursorRow(), 4) << c.name;
      EXPECT_EQ(console.CursorColumn(), c.column) << c.name;
      continue;
    }
    EXPECT_EQ(console.Cell(c.expectRow, c.expectColumn).glyph, 'x') << c.name;
    // After a line end the cell at the old cursor must still be blank; without one, the cell to
    // its left must be, which shows that the text did not start early.
    const bool movedDown = c.expectRow != 4;
    if (movedDown) {
      EXPECT_EQ(console.Cell(4, c.column).glyph, ' ') << c.name;
    } else if (c.column > 1) {
      EXPECT_EQ(console.Cell(4, c.column - 1).glyph, ' ') << c.name;
    }
  }
}

// spaces counts what is written after any line end. Going back from column 12 to 5 starts row 17
// and takes four spaces, so the cursor ends in 1 + 4 = 5; column 92 is 91 % 80 = 11 counted from
// 0, the cursor's own column 12, and writes nothing.
TEST(ConsolePrintTabTest, WritesSpacesToTheColumnOrStartsANewRow) {
  static const struct {
    const char* name;
    int cursorColumn;
    int tabColumn;
    int spaces;
    bool lineEnd;
  } cases[] = {
      {"forward from column 12 to 20", 12, 20, 8, false},
      {"back from column 12 to 5", 12, 5, 4, true},
      {"to the cursor's own column", 12, 12, 0, false},
      {"column 0 from column 12", 12, 0, 0, true},
      {"negative column from column 1", 1, -7, 0, false},
      {"column 81 is column 1", 12, 81, 0, true},
      {"column 92 is column 12", 12, 92, 0, false},
      {"column 26 from column 12", 12, 26, 14, false},
      {"column 11 from column 12", 12, 11, 10, true},
  };
  for (const auto& c : cases) {
    Console console;
    console.SetColours(3, 7);
    console.MoveCursor(16, 1);
    console.WriteAtCursor(std::string(c.cursorColumn - 1, '.'));
    // A third colour pair tells the spaces of PrintTab from the dots, in 3 on 7, and from
    // untouched cells, in 7 on 0.
    console.SetColours(0, 7);
    console.PrintTab(c.tabColumn);
    const int row = c.lineEnd ? 17 : 16;
    const int first = c.lineEnd ? 1 : c.cursorColumn;
    EXPECT_EQ(console.CursorRow(), row) << c.name;
    EXPECT_EQ(console.CursorColumn(), first + c.spaces) << c.name;
    for (int column = first; column < first + c.spaces; ++column) {
      EXPECT_EQ(console.Cell(row, column), (ConsoleCell{' ', 0, 7})) << c.name << " " << column;
    }
    // Nothing beyond the spaces is touched.
    EXPECT_EQ(console.Cell(row, first + c.spaces), (ConsoleCell{' ', 7, 0})) << c.name;
  }
}

TEST(ConsoleTest, ToStringShowsGlyphsInUtf8AndColoursToStringTheColourPairs) {
  Console console;
  console.SetColours(14, 2);
  // Built from single characters because in a literal "\xC9A" the A would be read as another hex
  // digit.
  console.WriteAtCursor(std::string{'\xC9', 'A', '\xFF', '\xB2'});
  const std::string text = console.ToString();
  const std::string blankRow = std::string(80, ' ') + "\n";
  // The literals are split for the same reason. Byte 0xFF is expected as a one-byte space, and the
  // two graphic bytes take three bytes each.
  EXPECT_EQ(text.substr(0, text.find('\n') + 1),
            std::string("\xE2\x95\x94") + "A " + "\xE2\x96\x93" + std::string(76, ' ') + "\n");
  // The first row has 85 bytes and each of the other 24 has 81, which makes 2029.
  EXPECT_EQ(text.size(), (3 + 1 + 1 + 3 + 76 + 1) + 24 * blankRow.size());

  const std::string colours = console.ColoursToString();
  ASSERT_EQ(colours.size(), 25u * 161u);
  // Colour 14 is the digit e, so the four written cells give "e2" each and the two after them the
  // initial "70".
  EXPECT_EQ(colours.substr(0, 12), "e2e2e2e27070");
  EXPECT_EQ(colours.substr(161, 4), "7070");
}

}  // namespace
}  // namespace kestra
