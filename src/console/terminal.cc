// The ncurses view of the console.
#include "console/terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "base/cp437.h"
#include "base/platform.h"
#include "base/stop_signal.h"
#include "base/text_colour.h"

namespace kestra {

namespace {

// The terminal numbers its colours in the ANSI order, as curses' COLOR_ constants do.
short TerminalColour(int colour) {
  return static_cast<short>((colour & 8) + AnsiColourNumber(colour & 7));
}

bool TermIsSetAndNotDumb() {
  const char* name = std::getenv("TERM");
  return name != nullptr && *name != '\0' && std::strcmp(name, "dumb") != 0;
}

// Without cursor addressing the layout cannot be shown.
bool CanMoveCursor() {
  const char* moveCursor = tigetstr("cup");
  // ncurses marks a cancelled capability with the address -1.
  return moveCursor != nullptr &&
         moveCursor != reinterpret_cast<char*>(-1);  // NOLINT(performance-no-int-to-ptr)
}

bool CodesetIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0;
}

// The glyphs are sent as UTF-8. A C or POSIX locale (LANG unset, as under many ssh and service
// set-ups) still gets them through C.UTF-8; only the character type category is changed.
bool SelectUtf8Output() {
  if (std::setlocale(LC_CTYPE, "") != nullptr && CodesetIsUtf8()) return true;
  if (std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr && CodesetIsUtf8()) return true;
  std::setlocale(LC_CTYPE, "C");
  return false;
}

}  // namespace

std::unique_ptr<Terminal> Terminal::Open() {
  if (!platform::StandardOutputIsInteractive() || !TermIsSetAndNotDumb() ||
      !SelectUtf8Output()) {
    return nullptr;
  }
  // An unknown TERM makes newterm fail without writing anything.
  SCREEN* session = newterm(nullptr, stdout, stdin);
  if (session == nullptr) return nullptr;
  if (!CanMoveCursor()) {
    endwin();
    delscreen(session);
    return nullptr;
  }
  // ncurses puts its own SIGINT and SIGTERM handlers in place; the run's must win so that an
  // interrupted run still closes its files.
  InstallStopHandlers();
  return std::unique_ptr<Terminal>(new Terminal(session));
}

std::unique_ptr<ConsoleView> OpenConsoleView() { return Terminal::Open(); }

Terminal::Terminal(screen* session) : session_(session) {
  noecho();
  typeahead(-1);  // keys pressed during the run must not hold back the redraws
  leaveok(stdscr, TRUE);
  curs_set(0);
  if (has_colors()) {
    start_color();
    colours_ = true;
    sixteenColours_ = COLORS >= 16;
  }
}

Terminal::~Terminal() {
  curs_set(1);
  endwin();
  delscreen(session_);
}

short Terminal::ColourPair(int foreground, int background) {
  const int shownForeground = sixteenColours_ ? foreground : foreground & 7;
  short& pair = pairs_[shownForeground * 8 + background];
  if (pair == 0 && nextPair_ < COLOR_PAIRS) {
    init_pair(nextPair_, TerminalColour(shownForeground), TerminalColour(background));
    pair = nextPair_++;
  }
  return pair;
}

void Terminal::Draw(const Console& console) {
  // The size is asked here, so it is right whether or not ncurses' SIGWINCH handler saw the
  // change. A terminal that changed size has rearranged its cells, so everything is repainted.
  winsize size = {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0 &&
      (size.ws_row != LINES || size.ws_col != COLS)) {
    resizeterm(size.ws_row, size.ws_col);
  }
  if (LINES != shownLines_ || COLS != shownColumns_) {
    shownValid_ = false;
    shownLines_ = LINES;
    shownColumns_ = COLS;
    clearok(curscr, TRUE);
  }
  const int rows = std::min(LINES, kConsoleRows);
  const int columns = std::min(COLS, kConsoleColumns);
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      const ConsoleCell& cell = console.Cell(row, column);
      if (shownValid_ && cell == shown_.Cell(row, column)) continue;
      attr_t attributes = A_NORMAL;
      short pair = 0;
      if (colours_) {
        pair = ColourPair(cell.foreground, cell.background);
        // Eight-colour terminals show the bright foregrounds as bold.
        if (!sixteenColours_ && cell.foreground >= 8) attributes |= A_BOLD;
      }
      const wchar_t glyph[2] = {static_cast<wchar_t>(Cp437ToUnicode(cell.glyph)), L'\0'};
      cchar_t shownCell;
      setcchar(&shownCell, glyph, attributes, pair, nullptr);
      // The bottom right cell reports ERR (the cursor cannot move on) but is drawn.
      mvwadd_wch(stdscr, row - 1, column - 1, &shownCell);
    }
  }
  shown_ = console;
  shownValid_ = true;
  wrefresh(stdscr);
}

}  // namespace kestra
