// The search for the bytes that matter inside a line. Text bytes are almost all 32 or above, so
// a stretch of 16 or 32 bytes is first tested for any byte of 26 or below and only those are
// looked at. AVX2 is used where the processor has it (base/scan_path.h asks).
#include "textio/line_byte.h"

#include "base/scan_path.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace kestra {

namespace {

constexpr bool IsLineByte(unsigned char c) { return c == 13 || c == 10 || c == 0 || c == 26; }

const char* FindLineByteBytewise(const char* p, const char* end) {
  for (; p < end; ++p) {
    if (IsLineByte(static_cast<unsigned char>(*p))) return p;
  }
  return end;
}

#if defined(__x86_64__)
// The first line byte among the set bits of mask (bit i for p[i]), or nullptr.
const char* FirstInMask(const char* p, unsigned mask) {
  while (mask != 0) {
    const int i = __builtin_ctz(mask);
    if (IsLineByte(static_cast<unsigned char>(p[i]))) return p + i;
    mask &= mask - 1;
  }
  return nullptr;
}

const char* FindLineByteSse2(const char* p, const char* end) {
  const __m128i limit = _mm_set1_epi8(26);
  for (; end - p >= 16; p += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const unsigned mask =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(block, limit), block)));
    if (const char* found = FirstInMask(p, mask)) return found;
  }
  return FindLineByteBytewise(p, end);
}

[[gnu::target("avx2")]] const char* FindLineByteAvx2(const char* p, const char* end) {
  const __m256i limit = _mm256_set1_epi8(26);
  for (; end - p >= 32; p += 32) {
    const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const unsigned mask = static_cast<unsigned>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(block, limit), block)));
    if (const char* found = FirstInMask(p, mask)) return found;
  }
  return FindLineByteSse2(p, end);
}
#endif

}  // namespace

const char* FindLineByte(const char* p, const char* end) {
#if defined(__x86_64__)
  using Finder = const char* (*)(const char*, const char*);
  static const Finder finder = ProcessorRuns(ScanPath::Avx2) ? FindLineByteAvx2 : FindLineByteSse2;
  return finder(p, end);
#else
  return FindLineByteBytewise(p, end);
#endif
}

}  // namespace kestra
