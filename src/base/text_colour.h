// The 16-colour text palette of a PC screen: colour pairs as the BBS's colour codes give them,
// and the ways each output form names those colours.
#pragma once

#include <cstdint>

namespace kestra {

// The PC's colour numbers. Backgrounds take the first eight.
namespace pc {
inline constexpr int kBlack = 0;
inline constexpr int kBlue = 1;
inline constexpr int kGreen = 2;
inline constexpr int kCyan = 3;
inline constexpr int kRed = 4;
inline constexpr int kMagenta = 5;
inline constexpr int kBrown = 6;
inline constexpr int kLightGrey = 7;
inline constexpr int kDarkGrey = 8;
inline constexpr int kLightBlue = 9;
inline constexpr int kLightGreen = 10;
inline constexpr int kLightCyan = 11;
inline constexpr int kLightRed = 12;
inline constexpr int kLightMagenta = 13;
inline constexpr int kYellow = 14;
inline constexpr int kWhite = 15;
}  // namespace pc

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
