// FindByteIn against the plain search, over every stretch of lines that hold the byte at every
// place, more than once, or not at all.
#include "logs/byte_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestra {
namespace {

// The plain search of line[from, to).
size_t PlainFind(std::string_view line, size_t from, size_t to, char wanted) {
  const size_t at = line.substr(0, to).find(wanted, from);
  return at;
}

TEST(FindByteInTest, AgreesWithThePlainSearchOnEveryStretch) {
  std::vector<std::string> lines = {"", "[", "abc", std::string(40, 'x'), std::string(40, '[')};
  for (size_t place = 0; place < 40; ++place) {
    std::string line(40, 'x');
    line[place] = '[';
    lines.push_back(line);
    line[39 - place / 2] = '[';
    lines.push_back(line);
  }
  // Bytes next to the wanted one in value, and bytes with the high bit set.
  using std::string_literals::operator""s;
  lines.push_back(
      "Z\\[]\xDB\x5B\xFF\x80[\x00Z\\]]\xDB\x5B"
      "abcdefgh["s);
  for (const std::string& line : lines) {
    for (size_t from = 0; from <= line.size(); ++from) {
      for (size_t to = from; to <= line.size(); ++to) {
        ASSERT_EQ(FindByteIn(line, from, to, '['), PlainFind(line, from, to, '['))
            << "line \"" << line << "\" from " << from << " to " << to;
      }
    }
  }
}

TEST(FindByteInTest, FindsEveryByteValue) {
  std::string line;
  for (int value = 0; value < 256; ++value) line += static_cast<char>(value);
  for (int value = 0; value < 256; ++value) {
    const char wanted = static_cast<char>(value);
    EXPECT_EQ(FindByteIn(line, 0, line.size(), wanted), static_cast<size_t>(value));
    EXPECT_EQ(FindByteIn(line, static_cast<size_t>(value) + 1, line.size(), wanted),
              std::string_view::npos);
  }
}

}  // namespace
}  // namespace kestra
