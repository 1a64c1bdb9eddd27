// The screen grid as an ANSI art stream: code page 437 bytes and colour sequences, the form
// that ANSI renderers (such as libansilove's) read.
#pragma once

#include <string>

#include "view/screen_grid.h"

namespace kestra {

// The stream of the grid's rows, each row's cells in order. A colour change is sent as
// ESC [ 0 ; (1 ;) (5 ;) 3x ; 4x m, bold for a bright foreground and blink for a bright
// background (iCE colours). A row shorter than 80 columns ends in CR LF; a full row needs no
// line end, since the renderer wraps after column 80.
std::string AnsiStream(const ScreenGrid& grid);

}  // namespace kestra
