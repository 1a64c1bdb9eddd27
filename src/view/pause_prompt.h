// The prompt kestra-view shows on a terminal at "@PAUSE@", as the BBS shows one to a caller,
// and the text that takes it away once the key is pressed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/text_colour.h"

namespace kestra {

inline constexpr std::string_view kPausePrompt = "Press a key";

// The prompt as shown at column of the current row: in colour (the display's colour at the
// pause) when useColour, cut to the columns left in the row so it never wraps, and followed by
// the terminal's own colours again.
std::string PausePromptText(TextColour colour, bool useColour, std::size_t column);

// Takes away the prompt that PausePromptText showed at column: back over it, blanks in the
// terminal's colours, and back again, so the cursor is where the prompt began. Backspaces and
// blanks work on any terminal, even one that has no escape sequences.
std::string PausePromptErase(std::size_t column);

}  // namespace kestra
