// Writing the screen grid as UTF-8 text, for a terminal (with ANSI colour and screen clearing)
// or for a file or pipe (plain text), as the grid fills.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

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
  // that has grown from it).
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

// Renders a display file (see RenderDisplayFile) and returns it as text in style. At each
// "@PAUSE@", onPause, when set, is called with the text so far (its colours set back to the
// terminal's), which it may send on and clear, before the rest is written.
std::string DisplayAsText(std::string_view file, std::string_view boardName, TerminalStyle style,
                          const std::function<void(std::string& textSoFar)>& onPause = {});

// The sequence that sets a terminal's colours back to its own.
inline constexpr std::string_view kAnsiReset = "\x1b[0m";

}  // namespace kestra
