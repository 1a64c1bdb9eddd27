// The Win32 console view of the console.
#include "console/windows_console.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <array>

#include "base/platform.h"
#include "base/cp437.h"

namespace kestra {

namespace {

// The console's colour numbers are the PC's: blue 1, green 2, red 4, bright 8, for the
// foreground in the low four bits and the background in the next four.
WORD Attributes(const ConsoleCell& cell) {
  // Masking with 15 keeps a colour out of the other's bits: foreground 14 on background 1 gives 14
  // | 16 = 30.
  return static_cast<WORD>((cell.foreground & 15) | ((cell.background & 15) << 4));
}

bool SameCells(const Console& a, const Console& b) {
  for (int row = 1; row <= kConsoleRows; ++row) {
    for (int column = 1; column <= kConsoleColumns; ++column) {
      if (!(a.Cell(row, column) == b.Cell(row, column))) return false;
    }
  }
  return true;
}

}  // namespace

std::unique_ptr<ConsoleView> OpenConsoleView() { return WindowsConsole::Open(); }

std::unique_ptr<WindowsConsole> WindowsConsole::Open() {
  if (!platform::StandardOutputIsInteractive()) return nullptr;
  // Taken before the switch, since the destructor needs this handle to bring the user's buffer
  // back.
  const HANDLE user = GetStdHandle(STD_OUTPUT_HANDLE);
  const HANDLE run =
      CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (run == INVALID_HANDLE_VALUE) return nullptr;
  // At least 80 x 25 cells, so the whole screen is in the buffer; a smaller window scrolls.
  CONSOLE_SCREEN_BUFFER_INFO info;
  // Grows a dimension that is too small and leaves a larger one alone: 120 x 20 becomes 120 x 25.
  // A failure here does not stop the opening.
  if (GetConsoleScreenBufferInfo(run, &info)) {
    const COORD size = {std::max<SHORT>(info.dwSize.X, kConsoleColumns),
                        std::max<SHORT>(info.dwSize.Y, kConsoleRows)};
    SetConsoleScreenBufferSize(run, size);
  }
  // The size must lie between 1 and 100 even for a hidden cursor, or the call is rejected.
  CONSOLE_CURSOR_INFO cursor = {1, FALSE};
  SetConsoleCursorInfo(run, &cursor);
  // Activated last, so the buffer is sized and its cursor hidden before it is seen. On failure no
  // WindowsConsole exists yet to own the handle, so it is closed here.
  if (!SetConsoleActiveScreenBuffer(run)) {
    CloseHandle(run);
    return nullptr;
  }
  return std::unique_ptr<WindowsConsole>(new WindowsConsole(user, run));
}

WindowsConsole::WindowsConsole(void* userBuffer, void* runBuffer)
    : userBuffer_(userBuffer), runBuffer_(runBuffer) {}

// The user's buffer goes back on display before the run's is released. Its handle came from
// GetStdHandle and belongs to the process, so it is not closed.
WindowsConsole::~WindowsConsole() {
  SetConsoleActiveScreenBuffer(static_cast<HANDLE>(userBuffer_));
  CloseHandle(static_cast<HANDLE>(runBuffer_));
}

void WindowsConsole::Draw(const Console& console) {
  if (shownValid_ && SameCells(console, shown_)) return;
  std::array<CHAR_INFO, std::size_t{kConsoleRows} * kConsoleColumns> cells;
  for (int row = 1; row <= kConsoleRows; ++row) {
    for (int column = 1; column <= kConsoleColumns; ++column) {
      const ConsoleCell& cell = console.Cell(row, column);
      // Rows and columns count from 1, the array from 0, row by row: with 80 columns, row 2,
      // column 1 is index 80.
      CHAR_INFO& shownCell = cells[(row - 1) * kConsoleColumns + (column - 1)];
      shownCell.Char.UnicodeChar = static_cast<WCHAR>(Cp437ToUnicode(cell.glyph));
      shownCell.Attributes = Attributes(cell);
    }
  }
  // The corners are inclusive, hence the - 1. The call writes the rectangle it actually used back
  // into region, so it cannot be const.
  SMALL_RECT region = {0, 0, kConsoleColumns - 1, kConsoleRows - 1};
  WriteConsoleOutputW(static_cast<HANDLE>(runBuffer_), cells.data(),
                      COORD{kConsoleColumns, kConsoleRows}, COORD{0, 0}, &region);
  shown_ = console;
  shownValid_ = true;
}

}  // namespace kestra
