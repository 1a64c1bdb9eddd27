// The searches for the bytes that matter inside a line. Text bytes are almost all 32 or above, so
// the AVX2 search first tests a stretch of 32 bytes for any byte of 26 or below and looks only at
// those.
#include "textio/line_byte.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace kestra {

namespace {

constexpr bool IsLineByte(unsigned char c) { return c == 13 || c == 10 || c == 0 || c == 26; }

}  // namespace

const char* FindLineBytePlainly(const char* p, const char* end) {
  for (; p < end; ++p) {
    if (IsLineByte(static_cast<unsigned char>(*p))) return p;
  }
  return end;
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] const char* FindLineByteAvx2(const char* p, const char* end) {
  const __m256i limit = _mm256_set1_epi8(26);
  for (; end - p >= 32; p += 32) {
    const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    auto mask = static_cast<unsigned>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(block, limit), block)));
    for (; mask != 0; mask &= mask - 1) {
      const int i = __builtin_ctz(mask);
      if (IsLineByte(static_cast<unsigned char>(p[i]))) return p + i;
    }
  }
  return FindLineBytePlainly(p, end);
}
#endif

}  // namespace kestra
