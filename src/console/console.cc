// The console cell grid.
#include "console/console.h"

#include <algorithm>

#include "base/cp437.h"

namespace kestra {

Console::Console() { cells_.fill(ConsoleCell{}); }

void Console::ClearScreen() {
  cells_.fill(ConsoleCell{' ', foreground_, background_});
  cursorRow_ = 1;
  cursorColumn_ = 1;
}

void Console::PrintTab(int column) {
  // Columns below 1 become 0 before the remainder is taken, so it is never negative; column 81
  // gives 80 % 80 = 0, the first column.
  const int target = std::max(column - 1, 0) % kConsoleColumns;  // counted from 0
  int current = cursorColumn_ - 1;
  if (target < current) {
    NewLine();
    current = 0;
  }
  for (; current < target; ++current) WriteAtCursor(' ');
}

void Console::ScrollUp() {
  // The ranges overlap, which std::copy allows because the destination begins before the source.
  // The cursor is left alone, so NewLine stays on row 25.
  std::copy(cells_.begin() + kConsoleColumns, cells_.end(), cells_.begin());
  std::fill(cells_.end() - kConsoleColumns, cells_.end(),
            ConsoleCell{' ', foreground_, background_});
}

std::string Console::ToString() const {
  std::string text;
  for (int row = 1; row <= kConsoleRows; ++row) {
    for (int column = 1; column <= kConsoleColumns; ++column) {
      AppendUtf8(text, Cp437ToUnicode(Cell(row, column).glyph));
    }
    text += '\n';
  }
  return text;
}

std::string Console::ColoursToString() const {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  // Two digits per cell and a line feed make 161 bytes a row, 4025 in all.
  text.reserve(std::size_t{kConsoleRows} * (2 * kConsoleColumns + 1));
  for (int row = 1; row <= kConsoleRows; ++row) {
    for (int column = 1; column <= kConsoleColumns; ++column) {
      // The index stays below 16 because SetColours masks both colours.
      text += kDigits[Cell(row, column).foreground];
      text += kDigits[Cell(row, column).background];
    }
    text += '\n';
  }
  return text;
}

}  // namespace kestra
