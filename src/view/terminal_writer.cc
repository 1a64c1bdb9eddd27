// Writing the screen grid as text.
#include "view/terminal_writer.h"

#include "base/cp437.h"
#include "view/ansi_colour.h"
#include "view/display_renderer.h"

namespace kestra {
namespace {

constexpr std::string_view kAnsiClearScreen = "\x1b[H\x1b[2J";

}  // namespace

void TerminalWriter::Write(const ScreenGrid& grid) {
  const auto& rows = grid.rows();
  for (; row_ < rows.size(); ++row_, column_ = 0) {
    const auto& cells = rows[row_];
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
    if (row_ + 1 == rows.size()) break;
    EndRow();
  }
}

void TerminalWriter::ClearScreen() {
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
  colourSet_ = false;
}

void TerminalWriter::EndRow() {
  ResetColour();
  out_ += '\n';
}

std::string DisplayAsText(std::string_view file, std::string_view boardName, TerminalStyle style,
                          const std::function<void(std::string& textSoFar)>& onPause) {
  std::string out;
  TerminalWriter writer(out, style);
  const auto onEvent = [&](DisplayEvent event, const ScreenGrid& grid) {
    if (event == DisplayEvent::ClearScreen) {
      writer.Write(grid);
      writer.ClearScreen();
    } else if (onPause) {
      writer.Write(grid);
      writer.ResetColour();
      onPause(out);
    }
  };
  writer.Finish(RenderDisplayFile(file, boardName, onEvent));
  return out;
}

}  // namespace kestra
