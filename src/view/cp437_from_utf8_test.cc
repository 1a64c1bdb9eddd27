/*
 * Checks Cp437FromUtf8 on characters the code page has, characters it lacks and broken UTF-8.
 */
#include "view/cp437_from_utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace kestra {
namespace {

// In "\xC3(" the lead byte announces a second byte that "(" cannot be; only the lead is dropped,
// so "(" survives as itself.
TEST(Cp437FromUtf8, ConvertsTypedText) {
  static const struct {
    const char* name;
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
