// Where the console is shown: the ncurses terminal on POSIX, the Win32 console on Windows.
#pragma once

#include <memory>

#include "console/console.h"

namespace kestra {

class ConsoleView {
 public:
  virtual ~ConsoleView() = default;
  // Shows the console's cells.
  virtual void Draw(const Console& console) = 0;
};

// The platform's view when standard output is a terminal or console the run may draw on and
// that can show the screen; otherwise nullptr, with nothing written. Destroying the view gives
// the terminal or console back as it was.
std::unique_ptr<ConsoleView> OpenConsoleView();

}  // namespace kestra
