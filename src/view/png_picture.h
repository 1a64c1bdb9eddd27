// The screen as a PNG picture drawn by libansilove with the PC's 80 x 25 text-mode font: 8 x 16
// pixels a cell, so 640 pixels wide for 80 columns, in the PC's 16 colours. The rows are drawn
// a band at a time and written a pixel row at a time, so a picture of any height takes the
// memory of a band.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "view/picture_rows.h"

namespace kestra {

inline constexpr int kCellWidth = 8;    // pixels
inline constexpr int kCellHeight = 16;  // pixels
// The rows drawn at once: a band 4,096 pixels high, which libansilove draws in about 10 MB.
inline constexpr std::size_t kBandRows = 256;

// Draws rows (every row since the last clear) as a PNG file 80 columns wide and rows.count()
// rows high, giving out its bytes in pieces as they are made. Throws ViewError naming
// libansilove's or libpng's reason if it cannot draw the picture (one taller than 2,147,483,647
// pixels, the most a PNG file holds, is refused before any byte is given out).
void DrawPngPicture(PictureRows& rows, const std::function<void(std::string_view)>& out);

}  // namespace kestra
