// The screen grid as a standalone HTML page: a monospace grid in the 16 colours, with no
// external resources.
#pragma once

#include <string>
#include <string_view>

#include "view/screen_grid.h"

namespace kestra {

// The whole page (UTF-8), titled title (plain text; escaped here).
std::string HtmlPage(const ScreenGrid& grid, std::string_view title);

}  // namespace kestra
