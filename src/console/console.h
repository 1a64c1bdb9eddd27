// The 80 x 25 text console as a grid of cells: a code page 437 byte and a colour pair per cell,
// a cursor and the current colours. The progress screen writes here; a terminal only shows it.
#pragma once

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace kestra {

inline constexpr int kConsoleRows = 25;
inline constexpr int kConsoleColumns = 80;

struct ConsoleCell {
  unsigned char glyph = ' ';     // code page 437 byte
  unsigned char foreground = 7;  // 0 to 15
  unsigned char background = 0;  // 0 to 7

  bool operator==(const ConsoleCell&) const = default;
};

class Console {
 public:
  // A blank console in light grey on black, cursor in row 1, column 1.
  Console();

  // The small operations are inline: a spinner tick, once per line of a log, is made of them.

  // Colours for every byte written afterwards: foreground 0 to 15, background 0 to 7
  // (out-of-range values are masked into range).
  void SetColours(int foreground, int background) {
    foreground_ = static_cast<unsigned char>(foreground & 15);
    background_ = static_cast<unsigned char>(background & 7);
  }
  // Moves the cursor to row 1 to 25, column 1 to 80 (values outside are clamped).
  void MoveCursor(int row, int column) {
    cursorRow_ = std::clamp(row, 1, kConsoleRows);
    cursorColumn_ = std::clamp(column, 1, kConsoleColumns);
  }
  // Writes the byte at the cursor in the current colours and moves the cursor one column right.
  // A byte written in column 80 moves the cursor to column 1 of the next row; below row 25
  // the screen scrolls up one row.
  void WriteAtCursor(char byte) {
    cells_[(cursorRow_ - 1) * kConsoleColumns + (cursorColumn_ - 1)] =
        ConsoleCell{static_cast<unsigned char>(byte), foreground_, background_};
    if (cursorColumn_ < kConsoleColumns) {
      ++cursorColumn_;
    } else {
      NewLine();
    }
  }
  // Writes the bytes one after another as above.
  void WriteAtCursor(std::string_view bytes) {
    for (char byte : bytes) WriteAtCursor(byte);
  }
  // Moves the cursor to column 1 of the next row, scrolling up one row from row 25.
  void NewLine() {
    cursorColumn_ = 1;
    if (cursorRow_ < kConsoleRows) {
      ++cursorRow_;
    } else {
      ScrollUp();
    }
  }
  // Every cell becomes a space in the current colours; the cursor goes to row 1, column 1.
  void ClearScreen();
  // A text item of a print statement: when the cursor is not in column 1 and the text is
  // longer than the columns left on the row, a line end is written first; then the text.
  void PrintText(std::string_view text) {
    const std::size_t columnsLeft = static_cast<std::size_t>(kConsoleColumns - cursorColumn_ + 1);
    if (cursorColumn_ != 1 && text.size() > columnsLeft) NewLine();
    WriteAtCursor(text);
  }
  // Moves the output to column (1-based, taken modulo 80) of the current row by writing spaces;
  // a column left of the cursor gets a line end first.
  void PrintTab(int column);

  // The cursor's column, 1 to 80.
  int CursorColumn() const { return cursorColumn_; }
  // The cursor's row, 1 to 25.
  int CursorRow() const { return cursorRow_; }

  int Foreground() const { return foreground_; }
  int Background() const { return background_; }
  // The cell at row 1 to 25, column 1 to 80.
  const ConsoleCell& Cell(int row, int column) const {
    return cells_[(row - 1) * kConsoleColumns + (column - 1)];
  }

  // The glyphs: 25 lines of 80 characters in UTF-8, each ending in a line feed.
  std::string ToString() const;
  // The colours: 25 lines of 80 pairs "fb", the foreground as a hex digit and the background
  // as a digit, each line ending in a line feed.
  std::string ColoursToString() const;

 private:
  void ScrollUp();

  std::array<ConsoleCell, kConsoleRows * kConsoleColumns> cells_;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  unsigned char foreground_ = 7;
  unsigned char background_ = 0;
};

}  // namespace kestra
