#include "textio/line_byte.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestra {
namespace {

struct Indexed {
  std::vector<uint32_t> lineEnds;
  size_t plainUntil;
  bool operator==(const Indexed&) const = default;
};

using IndexFunction = LineEndIndex (*)(const char*, size_t, size_t, uint32_t*);

Indexed Index(IndexFunction indexLineEnds, const std::string& bytes, size_t from, size_t to) {
  std::string padded = bytes + std::string(kLineBytePadding, 'p');
  std::vector<uint32_t> out(to - from + 4);
  const LineEndIndex index = indexLineEnds(padded.data(), from, to, out.data());
  out.resize(index.count);
  return Indexed{out, index.plainUntil};
}

TEST(LineByteTest, IndexLineEnds) {
  const std::string x63(63, 'x');
  const std::string x70(70, 'x');
  static const struct {
    const char* name;
    std::string bytes;
    size_t from;
    size_t to;
    Indexed expected;
  } cases[] = {
      {"CR LF lines", "ab\r\ncd\r\n", 0, 8, {{2, 6}, 8}},
      {"lone CRs", "ab\rcd\r", 0, 6, {{2, 5}, 6}},
      {"more than four line ends in a block", "\r\r\r\r\r\r\n", 0, 7, {{0, 1, 2, 3, 4, 5}, 7}},
      {"tab is plain", "a\tb\r\n", 0, 5, {{3}, 5}},
      {"byte 255 is plain", "a\xff\r\n", 0, 4, {{2}, 4}},
      {"NUL stops the index", std::string("ab\0\rcd\r\n", 8), 0, 8, {{}, 2}},
      {"Ctrl-Z stops the index",
       std::string("ab\r\nc\x1a"
                   "d\r\n"),
       0,
       9,
       {{2}, 5}},
      {"LF inside a line", "ab\ncd\r\n", 0, 7, {{}, 2}},
      {"LF run then CR", "a\n\r\n", 0, 4, {{}, 1}},
      {"LF at from without a CR before it", "\nab\r\n", 0, 5, {{}, 0}},
      {"LF at from right after a CR", "x\r\nab\r\n", 2, 7, {{5}, 7}},
      {"NUL right after a CR is left to the reader",
       std::string("ab\r\0cd\r\n", 8),
       0,
       8,
       {{2, 6}, 8}},
      {"Ctrl-Z right after a CR is left to the reader",
       std::string("ab\r\x1a"
                   "cd\r\n"),
       0,
       8,
       {{2, 6}, 8}},
      {"NUL one byte after a CR LF", std::string("ab\r\n\0d\r\n\0", 9), 0, 9, {{2}, 4}},
      {"to cuts the text", "ab\r\ncd\r\n", 0, 5, {{2}, 5}},
      {"from inside the text", "ab\r\ncd\r\n", 4, 8, {{6}, 8}},
      {"CR last of a block, LF first of the next", x63 + "\r\nab\r\n", 0, 69, {{63, 67}, 69}},
      {"CR first of the second block", x63 + "x\r\n", 0, 66, {{64}, 66}},
      {"LF first of the second block, no CR", x63 + "x\nab\r\n", 0, 69, {{}, 64}},
      {"NUL in the second block keeps the first",
       x70 + "\r\n" + std::string(1, '\0'),
       0,
       73,
       {{70}, 72}},
      {"empty range", "ab\r\n", 2, 2, {{}, 2}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Index(IndexLineEnds, c.bytes, c.from, c.to), c.expected) << c.name;
    EXPECT_EQ(Index(IndexLineEndsPortably, c.bytes, c.from, c.to), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace kestra
