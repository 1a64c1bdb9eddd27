// The one place that talks to the Win32 console: shows a Console in a screen buffer of its own
// and gives the console back exactly as it was.
#pragma once

#include <memory>

#include "console/console.h"
#include "console/console_view.h"

namespace kestra {

class WindowsConsole : public ConsoleView {
 public:
  // Takes over the console when standard output is one: a new screen buffer is made the
  // active one, with the cursor hidden, so the user's buffer, its cursor and its colours are
  // left untouched. Otherwise (Task Scheduler, a redirect) returns nullptr and writes nothing.
  static std::unique_ptr<WindowsConsole> Open();

  // Makes the user's screen buffer active again and releases the run's.
  ~WindowsConsole() override;
  WindowsConsole(const WindowsConsole&) = delete;
  WindowsConsole& operator=(const WindowsConsole&) = delete;

  // Writes the console's cells, each byte as the Unicode character of its code page 437 glyph,
  // in the 16 console colours; a smaller console buffer shows the top left part that fits.
  void Draw(const Console& console) override;

 private:
  // The handles are the console's HANDLEs.
  WindowsConsole(void* userBuffer, void* runBuffer);

  void* userBuffer_;
  void* runBuffer_;
  Console shown_;
  bool shownValid_ = false;
};

}  // namespace kestra
