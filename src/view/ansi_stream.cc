// The ANSI art stream of a screen grid.
#include "view/ansi_stream.h"

#include <optional>

#include "view/ansi_colour.h"

namespace kestra {
namespace {

// Bytes an ANSI renderer takes as controls rather than glyphs (tab, line feed, carriage
// return, Ctrl-Z, escape); such a cell is sent as a space.
bool IsStreamControl(unsigned char byte) {
  return byte == '\t' || byte == '\n' || byte == '\r' || byte == 0x1A || byte == 0x1B;
}

}  // namespace

std::string AnsiStream(const ScreenGrid& grid) {
  std::string stream;
  std::optional<TextColour> current;
  const auto& rows = grid.rows();
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const auto& cells = rows[r];
    if (r + 1 == rows.size() && cells.empty()) break;
    for (const ScreenCell& cell : cells) {
      if (cell.colour != current) {
        stream += AnsiColourSequence(cell.colour, BrightColours::BoldBlink);
        current = cell.colour;
      }
      stream += static_cast<char>(IsStreamControl(cell.byte) ? ' ' : cell.byte);
    }
    if (cells.size() < ScreenGrid::kColumns) stream += "\r\n";
  }
  return stream;
}

}  // namespace kestra
