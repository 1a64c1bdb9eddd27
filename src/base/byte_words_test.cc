#include "base/byte_words.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace kestra {
namespace {

// Every byte value at every place of a word of random other bytes, against a byte at a time: the
// carries of one byte's test must never reach the next byte's bit.
TEST(ByteWordsTest, MarksExactlyTheBytesThatMatchOrLieBelow) {
  std::mt19937 random(7);
  for (int round = 0; round < 64; ++round) {
    char bytes[8];
    for (char& byte : bytes) byte = static_cast<char>(random());
    for (int place = 0; place < 8; ++place) {
      for (int value = 0; value < 256; ++value) {
        bytes[place] = static_cast<char>(value);
        const uint64_t word = WordAt(bytes);
        uint64_t matches = 0;
        uint64_t below = 0;
        uint32_t below32 = 0;
        for (int i = 0; i < 8; ++i) {
          const auto byte = static_cast<unsigned char>(bytes[i]);
          const uint64_t high = uint64_t{0x80} << (8 * i);  // little-endian word
          if (byte == '@') matches |= high;
          if (byte < 32) below |= high;
          if (i < 4 && byte < 127) below32 |= static_cast<uint32_t>(high);
        }
        ASSERT_EQ(ByteMatches(word, '@'), matches) << place << " " << value;
        ASSERT_EQ(BytesBelow(word, 32), below) << place << " " << value;
        ASSERT_EQ(BytesBelow(WordAt<uint32_t>(bytes), 127), below32) << place << " " << value;
      }
    }
  }
}

}  // namespace
}  // namespace kestra
