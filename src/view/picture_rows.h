// The rows a picture of the screen is drawn from: every row since the last clear, held in a
// spool (in memory while small, in a temporary file past that) rather than in the grid, so a
// display of any length is drawn in little memory.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "view/row_spool.h"
#include "view/screen_grid.h"

namespace kestra {

class PictureRows {
 public:
  // Takes the grid's finished rows (all but the cursor's) and drops them from it. A grid
  // cleared since the last call starts the picture over. Throws ViewError if the spool cannot
  // be written.
  void TakeFinishedRows(ScreenGrid& grid);
  // At the end of the display: takes the rows left.
  void TakeLastRows(ScreenGrid& grid);

  // The rows the picture has: up to the last one with a cell written, as the screen shows
  // them, and at least one, so a display of none is one blank row.
  std::size_t count() const { return drawn_ == 0 ? 1 : drawn_; }

  // Calls onBand with the count() rows in order, mostRows at a time (the last band may be
  // shorter), each band as the rows of a grid of its own. Throws ViewError if the spool cannot
  // be read.
  void ReadBands(std::size_t mostRows, const std::function<void(const ScreenGrid&)>& onBand);

 private:
  void Take(const std::vector<ScreenCell>& row);

  RowSpool spool_;
  std::size_t taken_ = 0;  // rows since the last clear
  std::size_t drawn_ = 0;  // of those, up to the last one not empty
};

}  // namespace kestra
