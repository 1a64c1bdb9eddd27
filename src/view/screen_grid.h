// The caller's screen as a grid of coloured cells, 80 columns wide, as rows are written to it.
#pragma once

#include <cstddef>
#include <vector>

#include "base/text_colour.h"

namespace kestra {

struct ScreenCell {
  unsigned char byte = ' ';  // code page 437
  TextColour colour;

  friend bool operator==(const ScreenCell&, const ScreenCell&) = default;
};

// Rows grow as text is written; the cursor only moves forward. Writing the 80th column of a
// row moves the cursor to the start of the next row at once, as a PC screen does, so a line of
// exactly 80 columns followed by a line end leaves an empty row.
class ScreenGrid {
 public:
  static constexpr std::size_t kColumns = 80;

  ScreenGrid();

  // Sets the colour of the cells written from now on.
  void SetColour(TextColour colour) { colour_ = colour; }
  TextColour colour() const { return colour_; }

  // Writes byte at the cursor and moves the cursor one column on, wrapping after column 80.
  void Put(unsigned char byte);
  // Moves the cursor to the start of the next row.
  void EndLine();
  // Writes spaces up to the next tab stop (every 8 columns).
  void Tab();
  // Drops every row; the cursor goes to the top left. The colour stays.
  void Clear();
  // Forgets the rows before the cursor's row once they have been written out, so a long
  // display is held one row at a time. Row numbers go on counting from the top.
  void DropFinishedRows();

  // The rows kept, each holding its written cells (none past the last one written). The last
  // row is the cursor's row and may be empty. rows()[0] is row firstRow() of the screen (0
  // unless rows have been dropped since the last clear).
  const std::vector<std::vector<ScreenCell>>& rows() const { return rows_; }
  std::size_t firstRow() const { return firstRow_; }
  // The number of rows written since the last clear, the cursor's row included.
  std::size_t rowCount() const { return firstRow_ + rows_.size(); }
  // The cursor's column.
  std::size_t column() const { return rows_.back().size(); }

 private:
  std::vector<std::vector<ScreenCell>> rows_;
  std::size_t firstRow_ = 0;
  TextColour colour_;
};

}  // namespace kestra
