// The screen grid as a standalone HTML page: a monospace grid in the 16 colours, with no
// external resources.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "view/screen_grid.h"

namespace kestra {

// The page's head and the start of its screen, titled title (plain text; escaped here).
std::string HtmlPageStart(std::string_view title);

// Appends the rows of a grid to a page, row by row, as the grid fills: each row once it is
// finished, so rows can be dropped from the grid once written.
class HtmlRowWriter {
 public:
  explicit HtmlRowWriter(std::string& out) : out_(out) {}

  // Appends the rows of grid finished since the last call.
  void Write(const ScreenGrid& grid);
  // The grid has been cleared: the next row written is its top row.
  void ClearScreen() { row_ = 0; }
  // Appends the cursor's row, if anything was written to it, and the end of the page.
  void Finish(const ScreenGrid& grid);

 private:
  void WriteRow(const std::vector<ScreenCell>& cells);

  std::string& out_;
  std::size_t row_ = 0;  // grid row of the next row to write
};

// The whole page (UTF-8) of a grid that holds every row, titled title.
std::string HtmlPage(const ScreenGrid& grid, std::string_view title);

}  // namespace kestra
