// The console cell grid.
#include "console/console.h"

#include <algorithm>

#include "console/cp437.h"

namespace kestra {

Console::Console() { cells_.fill(ConsoleCell{}); }

void Console::SetColours(int foreground, int background) {
  foreground_ = static_cast<unsigned char>(foreground & 15);
  background_ = static_cast<unsigned char>(background & 7);
}

void Console::MoveCursor(int row, int column) {
  cursorRow_ = std::clamp(row, 1, kConsoleRows);
  cursorColumn_ = std::clamp(column, 1, kConsoleColumns);
}

void Console::WriteAtCursor(std::string_view bytes) {
  for (char byte : bytes) {
    cells_[(cursorRow_ - 1) * kConsoleColumns + (cursorColumn_ - 1)] =
        ConsoleCell{static_cast<unsigned char>(byte), foreground_, background_};
    if (cursorColumn_ < kConsoleColumns) {
      ++cursorColumn_;
    } else {
      NewLine();
    }
  }
}

void Console::NewLine() {
  cursorColumn_ = 1;
  if (cursorRow_ < kConsoleRows) {
    ++cursorRow_;
  } else {
    ScrollUp();
  }
}

void Console::ClearScreen() {
  cells_.fill(ConsoleCell{' ', foreground_, background_});
  cursorRow_ = 1;
  cursorColumn_ = 1;
}

void Console::PrintText(std::string_view text) {
  const int column = cursorColumn_ - 1;  // counted from 0
  if (column != 0 && text.size() > static_cast<std::size_t>(kConsoleColumns - column)) NewLine();
  WriteAtCursor(text);
}

void Console::PrintTab(int column) {
  const int target = std::max(column - 1, 0) % kConsoleColumns;  // counted from 0
  int current = cursorColumn_ - 1;
  if (target < current) {
    NewLine();
    current = 0;
  }
  for (; current < target; ++current) WriteAtCursor(" ");
}

void Console::ScrollUp() {
  std::copy(cells_.begin() + kConsoleColumns, cells_.end(), cells_.begin());
  std::fill(cells_.end() - kConsoleColumns, cells_.end(),
            ConsoleCell{' ', foreground_, background_});
}

std::string Console::ToString() const {
  std::string text;
  for (int row = 1; row <= kConsoleRows; ++row) {
    for (int column = 1; column <= kConsoleColumns; ++column) {
      AppendUtf8(text, Cp437Glyph(Cell(row, column).glyph));
    }
    text += '\n';
  }
  return text;
}

std::string Console::ColoursToString() const {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(kConsoleRows * (2 * kConsoleColumns + 1));
  for (int row = 1; row <= kConsoleRows; ++row) {
    for (int column = 1; column <= kConsoleColumns; ++column) {
      text += kDigits[Cell(row, column).foreground];
      text += kDigits[Cell(row, column).background];
    }
    text += '\n';
  }
  return text;
}

}  // namespace kestra
