// The screen grid as a PNG picture drawn by libansilove with the PC's 80 x 25 text-mode font:
// 8 x 16 pixels a cell, so 640 pixels wide for 80 columns.
#pragma once

#include <cstddef>
#include <string>

#include "view/screen_grid.h"

namespace kestra {

inline constexpr int kCellWidth = 8;    // pixels
inline constexpr int kCellHeight = 16;  // pixels

// The tallest picture: the PNG library writes pictures at most 1,000,000 pixels high.
inline constexpr std::size_t kMostPictureRows = 1'000'000 / kCellHeight;

// The rows a picture of grid has: every row since the last clear but an empty cursor's row,
// and at least one.
std::size_t PictureRows(const ScreenGrid& grid);

// The message for a display of rows rows, too tall to draw.
std::string TooTallMessage(std::size_t rows);

// The PNG file's bytes: 80 columns wide, PictureRows(grid) rows high. grid must hold every row
// since the last clear. Throws ViewError with TooTallMessage for a grid of more than
// kMostPictureRows rows, and naming libansilove's reason if it cannot draw the picture.
std::string PngPicture(const ScreenGrid& grid);

}  // namespace kestra
