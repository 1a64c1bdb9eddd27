// Finding a byte in a short stretch of a line, eight bytes at a time: the searches of the call
// and upload tests run over a few dozen bytes, where a call to memchr costs more than the search.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/byte_words.h"

namespace kestra {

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
