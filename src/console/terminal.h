// The one place that talks to ncurses: shows a Console on the real terminal and gives the
// terminal back exactly as it was.
#pragma once

#include <array>
#include <memory>

#include "console/console.h"
#include "console/console_view.h"

struct screen;  // ncurses' SCREEN

namespace kestra {

class Terminal : public ConsoleView {
 public:
  // Takes over standard output when it is a terminal of which the process is in the foreground
  // and that TERM describes well enough to place
  // the cursor (TERM set, not dumb, known to terminfo) and UTF-8 output is available: the
  // alternate screen, the cursor hidden. Otherwise returns nullptr and writes nothing.
  // Puts the stop handlers back over the ones ncurses installs.
  static std::unique_ptr<Terminal> Open();

  // Leaves the alternate screen with the cursor shown and the terminal modes restored.
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Shows the console's cells, each byte as its code page 437 glyph; a smaller terminal shows
  // the top left part that fits. Only cells changed since the last call are sent, unless the
  // terminal has changed size, which repaints it whole.
  void Draw(const Console& console) override;

 private:
  explicit Terminal(screen* session);
  short ColourPair(int foreground, int background);

  screen* session_;
  bool colours_ = false;
  bool sixteenColours_ = false;
  // Pair number per foreground * 8 + background; 0 = none.
  std::array<short, std::size_t{16} * 8> pairs_{};
  short nextPair_ = 1;
  Console shown_;
  bool shownValid_ = false;
  int shownLines_ = 0;  // the terminal's size at the last draw
  int shownColumns_ = 0;
};

}  // namespace kestra
