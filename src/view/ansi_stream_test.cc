/*
 * Renders whole display files with RenderDisplayFile and compares the bytes AnsiStream makes of
 * the grid, so code parsing, wrapping and output are checked together.
 */
#include "view/ansi_stream.h"

#include <gtest/gtest.h>

#include <string>

#include "view/display_renderer.h"

namespace kestra {
namespace {

// With 81 letters, the first 80 fill a row that gets no line end, and the last starts a short row
// that does. In "full row then empty row" the single CR LF before B belongs to the empty row.
TEST(AnsiStream, CodePageBytesAndColourSequences) {
  static const struct {
    const char* name;
    std::string file;
    std::string stream;
  } cases[] = {
      {"empty display", "", ""},
      {"default colour", "AB\r\n", "\x1b[0;37;40mAB\r\n"},
      {"bright foreground is bold", "@0C@\xCD\r\n", "\x1b[0;1;31;40m\xCD\r\n"},
      {"bright background is blink", "@9E@X\r\n", "\x1b[0;1;5;33;44mX\r\n"},
      {"dark on blue", "@17@X", "\x1b[0;37;44mX\r\n"},
      {"colour sent only on change", "@0A@A\r\nB@0E@C\r\n",
       "\x1b[0;1;32;40mA\r\nB\x1b[0;1;33;40mC\r\n"},
      {"empty rows kept", "A\r\n\r\nB\r\n", "\x1b[0;37;40mA\r\n\r\nB\r\n"},
      {"full row needs no line end", std::string(81, 'x'),
       "\x1b[0;37;40m" + std::string(80, 'x') + "x\r\n"},
      {"full row then empty row", std::string(80, 'x') + "\r\nB",
       "\x1b[0;37;40m" + std::string(80, 'x') + "\r\nB\r\n"},
      {"renderer controls sent as spaces", "\x1B[0m\r\n", "\x1b[0;37;40m [0m\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AnsiStream(RenderDisplayFile(c.file, "your BBS")), c.stream) << c.name;
  }
}

}  // namespace
}  // namespace kestra
