// A block scan for the four bytes that matter inside a line. Text bytes are almost all 32 or
// above, so a block is first tested for any byte of 26 or below and only those are looked at.
#include "textio/line_byte.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestra {

namespace {

constexpr bool IsLineByte(unsigned char c) { return c == 13 || c == 10 || c == 0 || c == 26; }

}  // namespace

const char* FindLineByte(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i limit = _mm_set1_epi8(26);
  while (end - p >= 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    unsigned mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(block, limit), block)));
    while (mask != 0) {
      const int i = __builtin_ctz(mask);
      if (IsLineByte(static_cast<unsigned char>(p[i]))) return p + i;
      mask &= mask - 1;
    }
    p += 16;
  }
#endif
  for (; p < end; ++p) {
    if (IsLineByte(static_cast<unsigned char>(*p))) return p;
  }
  return end;
}

}  // namespace kestra
