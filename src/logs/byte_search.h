// Finding a byte in a short stretch of a line, eight bytes at a time: the searches of the call
// and upload tests run over a few dozen bytes, where a call to memchr costs more than the search.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace kestra {

// The high bit of each byte of word that equals wanted, no other bit.
inline uint64_t ByteMatches(uint64_t word, char wanted) {
  constexpr uint64_t kOnes = 0x0101010101010101;
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7F;
  const uint64_t x = word ^ (kOnes * static_cast<unsigned char>(wanted));
  return ~(((x & kLow7) + kLow7) | x | kLow7);
}

// The 8 bytes at p as a word.
inline uint64_t WordAt(const char* p) {
  uint64_t bytes;
  std::memcpy(&bytes, p, sizeof bytes);
  return bytes;
}

// The index of the first byte equal to wanted in line[from, to), or npos; from <= to <= size.
// Reads only inside line[from, to).
[[gnu::always_inline]] inline size_t FindByteIn(std::string_view line, size_t from, size_t to,
                                                char wanted) {
  if constexpr (std::endian::native == std::endian::little) {
    if (to - from >= 8) {
      const auto matches = [&](size_t at) { return ByteMatches(WordAt(line.data() + at), wanted); };
      size_t at = from;
      for (; to - at >= 8; at += 8) {
        if (const uint64_t found = matches(at); found != 0) {
          return at + static_cast<size_t>(std::countr_zero(found)) / 8;
        }
      }
      if (at == to) return std::string_view::npos;
      // The last word ends at to; its bytes below at were searched already.
      const size_t lastWord = to - 8;
      const uint64_t found = matches(lastWord) & (~uint64_t{0} << (8 * (at - lastWord)));
      if (found != 0) return lastWord + static_cast<size_t>(std::countr_zero(found)) / 8;
      return std::string_view::npos;
    }
  }
  for (size_t at = from; at < to; ++at) {
    if (line[at] == wanted) return at;
  }
  return std::string_view::npos;
}

}  // namespace kestra
