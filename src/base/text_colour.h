// The 16-colour text palette of a PC screen: colour pairs as the BBS's colour codes give them,
// and the ways each output form names those colours.
#pragma once

#include <cstdint>

namespace kestra {

// A foreground and background colour, each 0 to 15 in the PC's order (1 blue, 2 green, 4 red,
// 8 bright). A display starts in light grey on black.
struct TextColour {
  std::uint8_t foreground = 7;
  std::uint8_t background = 0;

  friend bool operator==(const TextColour&, const TextColour&) = default;
};

struct Rgb {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;

  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The VGA text-mode palette, indexed by PC colour number.
inline constexpr Rgb kPalette[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// The ANSI colour number (0 to 7, red = 1, blue = 4) of the low three bits of a PC colour:
// ANSI orders red, green, blue where the PC orders blue, green, red. The swap is its own
// inverse, so it also gives the PC colour of an ANSI number.
constexpr int AnsiColourNumber(int pcColour) {
  return ((pcColour & 1) << 2) | (pcColour & 2) | ((pcColour & 4) >> 2);
}

}  // namespace kestra
