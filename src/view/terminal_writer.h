// Writing the screen grid as UTF-8 text, for a terminal (with ANSI colour and screen clearing)
// or for a file or pipe (plain text), as the grid fills.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "view/display_renderer.h"
#include "view/screen_grid.h"

namespace kestra {

struct TerminalStyle {
  bool colour = false;       // colour each cell with ANSI escape sequences
  bool clearScreen = false;  // clear the terminal at "@CLS@"
};

// Appends to an output string the cells a grid has gained since the last call, so that a
// display can be shown up to a pause and go on from there. Rows end in "\n"; with colour, each
// row ends by setting the terminal's colours back first, so no colour runs past the text.
class TerminalWriter {
 public:
  TerminalWriter(std::string& out, TerminalStyle style) : out_(out), style_(style) {}

  // Appends the cells of grid written since the last call (grid must be the same grid, or one
  // that has grown from it, with no row dropped that this has not written).
  void Write(const ScreenGrid& grid);
  // The grid is about to be cleared (after a Write of it): ends an unfinished row, clears the
  // terminal if the style says so, and starts again from the grid's top left.
  void ClearScreen();
  // Sets the terminal back to its own colours (before a wait, say); the next cell written
  // sets its colour again.
  void ResetColour();
  // Writes what is left of grid and ends an unfinished last row.
  void Finish(const ScreenGrid& grid);

 private:
  void EndRow();

  std::string& out_;
  TerminalStyle style_;
  std::size_t row_ = 0;     // grid row of the next cell to write
  std::size_t column_ = 0;  // its column
  bool colourSet_ = false;  // the terminal holds colour_ (since the current row began)
  TextColour colour_;
};

// Called at each "@PAUSE@" with the text so far (its colours set back to the terminal's), which
// it may send on and clear, the colour the display is in at the pause and the cursor's column.
using PauseHandler =
    std::function<void(std::string& textSoFar, TextColour colour, std::size_t column)>;

// A display file shown as text in a style, block by block: each call returns the text the
// display has gained, which the caller sends on and clears. Only the cursor's row is held.
class TextDisplay {
 public:
  TextDisplay(std::string_view boardName, TerminalStyle style, PauseHandler onPause = {});
  TextDisplay(const TextDisplay&) = delete;
  TextDisplay& operator=(const TextDisplay&) = delete;

  // Renders the next bytes of the file.
  std::string& Feed(std::string_view bytes);
  // The file has ended: the rest of the text, its last row ended.
  std::string& Finish();
  // True once a Ctrl-Z has ended the file.
  bool ended() const { return renderer_.ended(); }

 private:
  std::string out_;
  TerminalWriter writer_;
  PauseHandler onPause_;
  DisplayRenderer renderer_;
};

// Renders a whole display file (see DisplayRenderer) and returns it as text in style, calling
// onPause, when set, at each "@PAUSE@".
std::string DisplayAsText(std::string_view file, std::string_view boardName, TerminalStyle style,
                          const PauseHandler& onPause = {});

// The sequence that sets a terminal's colours back to its own.
inline constexpr std::string_view kAnsiReset = "\x1b[0m";

}  // namespace kestra
