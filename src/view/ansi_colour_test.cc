/*
 * Checks the exact bytes of AnsiColourSequence in both forms, with Aixterm taken as the default
 * argument. Pairs are PC numbers, foreground first, and PC and ANSI number red and blue
 * differently: PC blue 1 is expected as 4, PC red 4 as 1.
 */
#include "view/ansi_colour.h"

#include <gtest/gtest.h>

namespace kestra {
namespace {

TEST(AnsiColourSequence, UsesTheSixteenTerminalColours) {
  static const struct {
    const char* name;
    TextColour colour;
    std::string sequence;
  } cases[] = {
      {"light grey on black", {7, 0}, "\x1b[37;40m"},
      {"blue background, white", {15, 1}, "\x1b[97;44m"},
      {"light red", {12, 0}, "\x1b[91;40m"},
      {"brown on red", {6, 4}, "\x1b[33;41m"},
      {"cyan on magenta", {3, 5}, "\x1b[36;45m"},
      {"black on bright white", {0, 15}, "\x1b[30;107m"},
      {"dark grey on light blue", {8, 9}, "\x1b[90;104m"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AnsiColourSequence(c.colour), c.sequence) << c.name;
  }
}

// In {14, 9} both colours are 8 or more, so 1 and 5 precede 33 and 44.
TEST(AnsiColourSequence, BrightAsBoldAndBlinkForAnsiArt) {
  static const struct {
    TextColour colour;
    const char* sequence;
  } cases[] = {
      {{7, 0}, "\x1b[0;37;40m"},
      {{12, 1}, "\x1b[0;1;31;44m"},
      {{14, 9}, "\x1b[0;1;5;33;44m"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AnsiColourSequence(c.colour, BrightColours::BoldBlink), c.sequence) << c.sequence;
  }
}

}  // namespace
}  // namespace kestra
