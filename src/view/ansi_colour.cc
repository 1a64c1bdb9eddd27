// ANSI colour sequences.
#include "view/ansi_colour.h"

namespace kestra {

// For {12, 1}, Aixterm gives 90 + 1 and 40 + 4, so "\x1b[91;44m".
std::string AnsiColourSequence(TextColour colour, BrightColours bright) {
  const int foreground = AnsiColourNumber(colour.foreground);
  const int background = AnsiColourNumber(colour.background);
  if (bright == BrightColours::Aixterm) {
    return "\x1b[" + std::to_string((colour.foreground >= 8 ? 90 : 30) + foreground) + ";" +
           std::to_string((colour.background >= 8 ? 100 : 40) + background) + "m";
  }
  // Bold and blink stay on until reset, so the leading 0 keeps an earlier bright colour from
  // leaking into this one.
  std::string sequence = "\x1b[0;";
  if (colour.foreground >= 8) sequence += "1;";
  if (colour.background >= 8) sequence += "5;";
  return sequence + std::to_string(30 + foreground) + ";" + std::to_string(40 + background) + "m";
}

}  // namespace kestra
