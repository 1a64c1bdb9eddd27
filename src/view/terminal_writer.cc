// Writing the screen grid as text.
#include "view/terminal_writer.h"

#include <utility>

#include "base/cp437.h"
#include "view/ansi_colour.h"
#include "view/display_renderer.h"

namespace kestra {
namespace {

constexpr std::string_view kAnsiClearScreen = "\x1b[H\x1b[2J";

}  // namespace

// Resumes at row_ and column_, which persist between calls. row_ counts from the top of the
// screen, so firstRow() is taken off to index the rows still kept.
void TerminalWriter::Write(const ScreenGrid& grid) {
  const auto& rows = grid.rows();
  for (; row_ < grid.rowCount(); ++row_, column_ = 0) {
    const auto& cells = rows[row_ - grid.firstRow()];
    for (; column_ < cells.size(); ++column_) {
      const ScreenCell& cell = cells[column_];
      if (style_.colour && (!colourSet_ || cell.colour != colour_)) {
        out_ += AnsiColourSequence(cell.colour);
        colour_ = cell.colour;
        colourSet_ = true;
      }
      AppendUtf8(out_, Cp437ToUnicode(cell.byte));
    }
    // The cursor's row is not finished: more may be written to it.
    if (row_ + 1 == grid.rowCount()) break;
    EndRow();
  }
}

void TerminalWriter::ClearScreen() {
  // At column 0 the previous row has already been ended, so another line end would show as an
  // empty row.
  if (column_ > 0) EndRow();
  if (style_.clearScreen) out_ += kAnsiClearScreen;
  row_ = 0;
  column_ = 0;
}

void TerminalWriter::Finish(const ScreenGrid& grid) {
  Write(grid);
  if (column_ > 0) EndRow();
}

void TerminalWriter::ResetColour() {
  if (style_.colour && colourSet_) out_ += kAnsiReset;
  // Makes the next cell send its colour even if it equals colour_, since the terminal no longer
  // holds it.
  colourSet_ = false;
}

void TerminalWriter::EndRow() {
  ResetColour();
  out_ += '\n';
}

// The callback uses out_, writer_ and onPause_, so they are declared before renderer_. It captures
// this, which is why the object cannot be copied.
TextDisplay::TextDisplay(std::string_view boardName, TerminalStyle style, PauseHandler onPause)
    : writer_(out_, style),
      onPause_(std::move(onPause)),
      renderer_(boardName, [this](DisplayEvent event, const ScreenGrid& grid) {
        if (event == DisplayEvent::ClearScreen) {
          // Cells since the last Write exist only in the grid and would be lost when it is
          // cleared.
          writer_.Write(grid);
          writer_.ClearScreen();
        } else if (onPause_) {
          writer_.Write(grid);
          writer_.ResetColour();
          onPause_(out_, grid.colour(), grid.column());
        }
      }) {}

std::string& TextDisplay::Feed(std::string_view bytes) {
  renderer_.Feed(bytes);
  // Write must come before the drop: it needs each row it has not yet written, and afterwards only
  // the cursor's row is left.
  writer_.Write(renderer_.grid());
  renderer_.grid().DropFinishedRows();
  return out_;
}

std::string& TextDisplay::Finish() {
  renderer_.Finish();
  writer_.Finish(renderer_.grid());
  return out_;
}

std::string DisplayAsText(std::string_view file, std::string_view boardName, TerminalStyle style,
                          const PauseHandler& onPause) {
  TextDisplay display(boardName, style, onPause);
  display.Feed(file);
  // Finish returns a reference to the display's own string, so the move saves copying it. Text
  // from Feed is still in there, as nothing cleared it.
  return std::move(display.Finish());
}

}  // namespace kestra
