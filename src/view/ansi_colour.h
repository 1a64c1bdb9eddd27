// The ANSI escape sequences that set a PC colour pair, in the two forms the viewer sends.
#pragma once

#include <string>

#include "base/text_colour.h"

namespace kestra {

enum class BrightColours {
  Aixterm,    // bright colours as codes 90-97 and 100-107, as terminals take them
  BoldBlink,  // bright foreground as bold, bright background as blink, as ANSI art takes them
};

// The sequence that sets colour, for example "\x1b[91;44m" (Aixterm) or "\x1b[0;1;31;44m"
// (BoldBlink) for light red on blue.
std::string AnsiColourSequence(TextColour colour, BrightColours bright = BrightColours::Aixterm);

}  // namespace kestra
