/*
 * Pins the code page in both directions: chosen bytes to their glyphs through AppendGlyphUtf8, and
 * UTF-8 text back to bytes through Cp437FromUtf8. Between them, a sweep over Cp437Glyph shows that
 * no two bytes from 1 up share a glyph, without which a glyph could not lead back to one byte.
 */
#include "view/cp437_glyph.h"

#include <gtest/gtest.h>

#include <string>

namespace kestra {
namespace {

// The box-drawing rows include near mirror images, such as 181 and 198 or 190 and 212, which a
// swapped table entry would confuse.
TEST(Cp437Glyph, ShowsEachByteAsThePcDoes) {
  static const struct {
    const char* name;
    unsigned char byte;
    std::string utf8;
  } cases[] = {
      {"null shows blank", 0x00, " "},
      {"smiling face", 0x01, "\u263A"},
      {"escape is a left arrow", 0x1B, "\u2190"},
      {"space", 0x20, " "},
      {"letter", 'A', "A"},
      {"house", 0x7F, "\u2302"},
      {"C cedilla", 0x80, "\u00C7"},
      {"E acute capital", 0x90, "\u00C9"},
      {"single vertical", 179, "\u2502"},
      {"vertical single and left double", 181, "\u2561"},
      {"down single and left double", 184, "\u2555"},
      {"up single and left double", 190, "\u255B"},
      {"single horizontal", 196, "\u2500"},
      {"vertical single and right double", 198, "\u255E"},
      {"double horizontal", 205, "\u2550"},
      {"up single and right double", 212, "\u2558"},
      {"down single and right double", 213, "\u2552"},
      {"full block", 219, "\u2588"},
      {"no-break space", 0xFF, "\u00A0"},
  };
  for (const auto& c : cases) {
    // Starts empty for each case, because AppendGlyphUtf8 adds to what is already there.
    std::string out;
    AppendGlyphUtf8(out, c.byte);
    EXPECT_EQ(out, c.utf8) << c.name;
  }
}

TEST(Cp437Glyph, EveryByteHasItsOwnGlyphButTheBlanks) {
  // Byte 0 and byte 32 both show blank; every other byte shows a glyph no other byte shows.
  for (int a = 1; a < 256; ++a) {
    // Starting after a compares each pair once. The counters are int, since an unsigned char would
    // wrap from 255 to 0 and never end the loop.
    for (int b = a + 1; b < 256; ++b) {
      EXPECT_NE(Cp437Glyph(static_cast<unsigned char>(a)),
                Cp437Glyph(static_cast<unsigned char>(b)))
          << a << " and " << b;
    }
  }
}

TEST(Cp437FromUtf8, ConvertsTypedText) {
  static const struct {
    const char* name;
    // "A\xFF" and "B" are separate literals because a hex escape takes every hex digit after it,
    // and B is one.
    std::string utf8;
    std::string bytes;
  } cases[] = {
      {"ascii", "your BBS", "your BBS"},
      {"accented letter", "Caf\u00E9 BBS", "Caf\x82 BBS"},
      {"box drawing", "\u2550", "\xCD"},
      {"four-byte character missing from the code page", "A\U0001F600B", "A?B"},
      {"character missing from the code page", "\u20AC", "?"},
      {"invalid lead byte",
       "A\xFF"
       "B",
       "A?B"},
      {"truncated sequence", "A\xC3", "A?"},
      {"bad continuation", "\xC3(", "?("},
      {"control character", "A\tB", "A?B"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cp437FromUtf8(c.utf8), c.bytes) << c.name;
  }
}

}  // namespace
}  // namespace kestra
