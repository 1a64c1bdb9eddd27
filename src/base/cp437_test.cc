// Tests of the code page 437 glyph table and the UTF-8 encoder.
#include "base/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace kestra {
namespace {

// Pins the code page 437 glyph lookup to named characters, sweeps it for two bytes sharing a
// character, and checks the UTF-8 encoder on its own. The table and the sweep need each other: the
// table fixes exact characters for chosen bytes, while the sweep covers the rest but shows only
// that they differ. The tests share no state and can run in any order.
TEST(Cp437ToUnicodeTest, ShowsTheLayoutBytesAsTheirBoxAndShadeCharacters) {
  static const struct {
    const char* name;
    unsigned char byte;
    char32_t glyph;
  } cases[] = {
      {"nul is blank", 0, U' '},
      {"smiling face", 1, U'\u263A'},
      {"down triangle", 31, U'\u25BC'},
      {"space", 32, U' '},
      {"letter A", 65, U'A'},
      {"tilde", 126, U'~'},
      {"house", 127, U'\u2302'},
      {"C cedilla", 128, U'\u00C7'},
      {"dark shade", 178, U'\u2593'},
      {"single vertical", 179, U'\u2502'},
      {"single down, double left", 184, U'\u2555'},
      {"double vertical", 186, U'\u2551'},
      {"double down and left", 187, U'\u2557'},
      {"double up and left", 188, U'\u255D'},
      {"single up, double left", 190, U'\u255B'},
      {"double up and right", 200, U'\u255A'},
      {"double down and right", 201, U'\u2554'},
      {"double horizontal", 205, U'\u2550'},
      {"single up, double right", 212, U'\u2558'},
      {"single down, double right", 213, U'\u2552'},
      {"black square", 254, U'\u25A0'},
      {"blank 255 as a space", 255, U' '},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<std::uint32_t>(Cp437ToUnicode(c.byte)),
              static_cast<std::uint32_t>(c.glyph))
        << c.name;
  }
}

TEST(Cp437ToUnicodeTest, EveryByteButTheBlanksHasItsOwnGlyph) {
  std::set<char32_t> glyphs;
  // The loop bounds leave out 0 and 255 and the test inside leaves out 32, the three bytes shown
  // as a space: 254 values less one gives 253.
  for (int byte = 1; byte < 255; ++byte) {
    if (byte != 32) glyphs.insert(Cp437ToUnicode(static_cast<unsigned char>(byte)));
  }
  EXPECT_EQ(glyphs.size(), 253u);
  // The size alone would still be 253 if a single byte wrongly became a space.
  EXPECT_EQ(glyphs.count(U' '), 0u);
}

TEST(AppendUtf8Test, EncodesOneToFourBytes) {
  static const struct {
    const char* name;
    char32_t glyph;
    const char* bytes;
  } cases[] = {
      {"ASCII", U'A', "A"},
      {"two bytes", U'\u00C7', "\xC3\x87"},
      {"three bytes", U'\u2554', "\xE2\x95\x94"},
      {"four bytes", U'\U0001F600', "\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) {
    // The leading x shows that the encoder adds to the text and does not replace it.
    std::string text = "x";
    AppendUtf8(text, c.glyph);
    EXPECT_EQ(text, std::string("x") + c.bytes) << c.name;
  }
}

}  // namespace
}  // namespace kestra
