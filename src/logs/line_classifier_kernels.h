// The masks of one 64-byte block, one function per instruction set, inlined into the
// classifier's loop compiled for that instruction set (line_classifier.cc, the one includer).
#pragma once

#include <cstdint>

#include "logs/line_classifier.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace kestra::classifier {

// The masks of one block, bit i for byte i of the block (p[i]).
struct BlockMasks {
  uint64_t ends = 0;         // CR
  uint64_t feeds = 0;        // LF
  uint64_t stops = 0;        // NUL or Ctrl-Z
  uint64_t headers = 0;      // CR with "/" 3 bytes before it: the line may be a CallHeader
  uint64_t terminators = 0;  // CR with "r" 10, "g" 2 and "." 1 byte before: may end "remaining."
  uint64_t uploads = 0;      // "U", with "P" 1 and "D" 7 bytes after it: may start "UPLOADED"
};

// The CRs of a block that end a line holding an upload mark. A mark's carry runs up through the
// bytes that are not CRs to the first CR at or above it; several marks in one line carry once.
// open (0 or 1) is the carry into and out of the block: a marked line not ended in it.
inline uint64_t UploadEnds(uint64_t ends, uint64_t marks, uint64_t& open) {
  uint64_t sum;
  uint64_t total;
  const bool over = __builtin_add_overflow(~ends, marks, &sum);
  const bool overAgain = __builtin_add_overflow(sum, open, &total);
  open = static_cast<uint64_t>(over || overAgain);
  return ends & total;
}

// The LineMasks of a block from its BlockMasks and the carries into it; leaves the carries out
// of it.
inline LineMasks LineMasksOf(const BlockMasks& m, LineCarries& carries) {
  LineMasks line;
  line.ends = m.ends;
  line.odd = m.stops | (m.feeds & ~(m.ends << 1 | carries.crBefore));
  carries.crBefore = m.ends >> 63;
  line.uploads = UploadEnds(m.ends, m.uploads, carries.uploadOpen);
  line.candidates = m.headers | (m.ends & m.terminators) | line.uploads;
  return line;
}

inline constexpr char kCr = 13;
inline constexpr char kLf = 10;
inline constexpr char kCtrlZ = 26;

// The upload mark at p: "U", with "P" 1 and "D" 7 bytes after it.
inline bool IsUploadMark(const char* p) { return p[0] == 'U' && p[1] == 'P' && p[7] == 'D'; }

[[gnu::always_inline]] inline BlockMasks MasksPortable(const char* data) {
  BlockMasks masks;
  for (unsigned i = 0; i < kClassifiedBlock; ++i) {
    const char* p = data + i;
    const uint64_t bit = uint64_t{1} << i;
    if (*p == kCr) {
      masks.ends |= bit;
      if (p[-3] == '/') masks.headers |= bit;
      if (p[-1] == '.' && p[-2] == 'g' && p[-10] == 'r') masks.terminators |= bit;
    }
    if (*p == kLf) masks.feeds |= bit;
    if (*p == 0 || *p == kCtrlZ) masks.stops |= bit;
    if (IsUploadMark(p)) masks.uploads |= bit;
  }
  return masks;
}

#if defined(__x86_64__)

// 64 bytes as two 32-byte halves.
struct Halves {
  __m256i low;
  __m256i high;
};

[[gnu::target("avx2"), gnu::always_inline]] inline Halves Load2(const char* p) {
  return Halves{_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)),
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32))};
}

[[gnu::target("avx2"), gnu::always_inline]] inline uint64_t Equal2(Halves bytes, char value) {
  const __m256i wanted = _mm256_set1_epi8(value);
  return uint64_t{
             static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes.low, wanted)))} |
         uint64_t{
             static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes.high, wanted)))}
             << 32;
}

[[gnu::target("avx2"), gnu::always_inline]] inline BlockMasks MasksAvx2(const char* data) {
  const Halves bytes = Load2(data);
  const uint64_t ends = Equal2(bytes, kCr);
  BlockMasks masks;
  masks.ends = ends;
  masks.feeds = Equal2(bytes, kLf);
  masks.stops = Equal2(bytes, 0) | Equal2(bytes, kCtrlZ);
  masks.headers = ends & Equal2(Load2(data - 3), '/');
  masks.terminators = ends & Equal2(Load2(data - 1), '.') & Equal2(Load2(data - 2), 'g') &
                      Equal2(Load2(data - 10), 'r');
  masks.uploads = Equal2(bytes, 'U') & Equal2(Load2(data + 1), 'P') & Equal2(Load2(data + 7), 'D');
  return masks;
}

[[gnu::target("avx512f,avx512bw"), gnu::always_inline]] inline __m512i Load64(const char* p) {
  return _mm512_loadu_si512(p);
}

[[gnu::target("avx512f,avx512bw"), gnu::always_inline]] inline uint64_t Equal64(__m512i bytes,
                                                                                char value) {
  return _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(value));
}

// Compares only where mask is set: the other bits stay 0.
[[gnu::target("avx512f,avx512bw"), gnu::always_inline]] inline uint64_t Equal64Where(uint64_t mask,
                                                                                     const char* p,
                                                                                     char value) {
  return _mm512_mask_cmpeq_epi8_mask(mask, Load64(p), _mm512_set1_epi8(value));
}

[[gnu::target("avx512f,avx512bw"), gnu::always_inline]] inline BlockMasks MasksAvx512(
    const char* data) {
  const __m512i bytes = Load64(data);
  const uint64_t ends = Equal64(bytes, kCr);
  BlockMasks masks;
  masks.ends = ends;
  masks.feeds = Equal64(bytes, kLf);
  masks.stops = Equal64(bytes, 0) | Equal64(bytes, kCtrlZ);
  masks.headers = Equal64Where(ends, data - 3, '/');
  masks.terminators =
      Equal64Where(Equal64Where(Equal64Where(ends, data - 1, '.'), data - 2, 'g'), data - 10, 'r');
  masks.uploads = Equal64Where(Equal64Where(Equal64(bytes, 'U'), data + 1, 'P'), data + 7, 'D');
  return masks;
}

#endif

// The instruction sets each path's loops are compiled for.
#define KESTRA_AVX2_TARGET "avx2,popcnt,bmi"
#define KESTRA_AVX512_TARGET "avx512f,avx512bw,avx2,popcnt,bmi"

}  // namespace kestra::classifier
