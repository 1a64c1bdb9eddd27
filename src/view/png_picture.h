// The screen grid as a PNG picture drawn by libansilove with the PC's 80 x 25 text-mode font:
// 8 x 16 pixels a cell, so 640 pixels wide for 80 columns.
#pragma once

#include <string>

#include "view/screen_grid.h"

namespace kestra {

inline constexpr int kCellWidth = 8;    // pixels
inline constexpr int kCellHeight = 16;  // pixels

// The PNG file's bytes: 80 columns wide, as many rows high as the last row holding a cell
// (one row for an empty display).
// Throws ViewError naming libansilove's reason if it cannot draw the picture.
std::string PngPicture(const ScreenGrid& grid);

}  // namespace kestra
