// Block scans for the bytes that matter inside a line. Text bytes are almost all 32 or above,
// so a block is first tested for any byte of 26 or below and only those are looked at.
// IndexLineEnds turns each 64-byte block into bit masks and writes the offsets of its CRs
// without a branch per line. AVX2 is used where the processor has it (base/scan_path.h asks).
#include "textio/line_byte.h"

#include <bit>

#include "base/scan_path.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace kestra {

namespace {

constexpr char kCr = 13;
constexpr char kLf = 10;
constexpr size_t kBlock = 64;

constexpr bool IsLineByte(unsigned char c) { return c == 13 || c == 10 || c == 0 || c == 26; }

// The bytes of one 64-byte block that matter, bit i for byte i.
struct BlockMasks {
  uint64_t crs;
  uint64_t low;  // bytes of code 26 or below
};

[[maybe_unused]] BlockMasks MasksPlain(const char* data) {
  BlockMasks masks{0, 0};
  for (size_t i = 0; i < kBlock; ++i) {
    const auto byte = static_cast<unsigned char>(data[i]);
    masks.crs |= uint64_t{byte == kCr} << i;
    masks.low |= uint64_t{byte <= 26} << i;
  }
  return masks;
}

#if defined(__x86_64__)
BlockMasks MasksSse2(const char* data) {
  const __m128i cr = _mm_set1_epi8(kCr);
  const __m128i limit = _mm_set1_epi8(26);
  BlockMasks masks{0, 0};
  for (size_t i = 0; i < kBlock; i += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const auto bits = [](__m128i set) {
      return uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(set))};
    };
    masks.crs |= bits(_mm_cmpeq_epi8(block, cr)) << i;
    masks.low |= bits(_mm_cmpeq_epi8(_mm_min_epu8(block, limit), block)) << i;
  }
  return masks;
}

[[gnu::target("avx2"), gnu::always_inline]] inline uint64_t Bits(__m256i low, __m256i high) {
  return uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(low))} |
         uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(high))} << 32;
}

[[gnu::target("avx2"), gnu::always_inline]] inline BlockMasks MasksAvx2(const char* data) {
  const __m256i cr = _mm256_set1_epi8(kCr);
  const __m256i limit = _mm256_set1_epi8(26);
  const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data));
  const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + 32));
  return BlockMasks{
      Bits(_mm256_cmpeq_epi8(low, cr), _mm256_cmpeq_epi8(high, cr)),
      Bits(_mm256_cmpeq_epi8(_mm256_min_epu8(low, limit), low),
           _mm256_cmpeq_epi8(_mm256_min_epu8(high, limit), high)),
  };
}
#endif

// The index, a block at a time. Four offsets are written for every block whatever it holds
// (the count moves only by the real number), so the usual block of one or two line ends takes
// no branch of its own.
struct IndexCursor {
  uint32_t* next;
  uint64_t crBefore;  // bit 0: a CR stands right before the block
  size_t plainUntil;
};

IndexCursor StartIndex(const char* data, size_t from, size_t to, uint32_t* out) {
  return IndexCursor{out, uint64_t{from > 0 && data[from - 1] == kCr}, to};
}

// Adds the CRs of the block at `at`; false once the block held the first irregular byte.
[[gnu::always_inline]] inline bool TakeBlock(const char* data, size_t at, size_t to,
                                             BlockMasks masks, IndexCursor& cursor) {
  const uint64_t inRange = to - at < kBlock ? (uint64_t{1} << (to - at)) - 1 : ~uint64_t{0};
  uint64_t crs = masks.crs & inRange;
  // NULs, Ctrl-Zs, LFs and the other low bytes such as tabs, except right after a CR.
  uint64_t odd = masks.low & inRange & ~crs & ~(crs << 1 | cursor.crBefore);
  cursor.crBefore = crs >> 63;
  bool plain = true;
  while (odd != 0) {
    const int i = std::countr_zero(odd);
    const char byte = data[at + i];
    if (byte == 0 || byte == 26 || byte == kLf) {
      cursor.plainUntil = at + i;
      crs &= (uint64_t{1} << i) - 1;
      plain = false;
      break;
    }
    odd &= odd - 1;
  }
  const int count = std::popcount(crs);
  const auto offset = static_cast<uint32_t>(at);
  uint32_t* next = cursor.next;
  for (int i = 0; i < 4; ++i) {
    next[i] = offset + static_cast<uint32_t>(std::countr_zero(crs));
    crs &= crs - 1;
  }
  for (int i = 4; crs != 0; ++i) {
    next[i] = offset + static_cast<uint32_t>(std::countr_zero(crs));
    crs &= crs - 1;
  }
  cursor.next = next + count;
  return plain;
}

}  // namespace

LineEndIndex IndexLineEndsPortably(const char* data, size_t from, size_t to, uint32_t* out) {
  IndexCursor cursor = StartIndex(data, from, to, out);
  for (size_t at = from; at < to; at += kBlock) {
#if defined(__x86_64__)
    if (!TakeBlock(data, at, to, MasksSse2(data + at), cursor)) break;
#else
    if (!TakeBlock(data, at, to, MasksPlain(data + at), cursor)) break;
#endif
  }
  return LineEndIndex{static_cast<size_t>(cursor.next - out), cursor.plainUntil};
}

namespace {

#if defined(__x86_64__)
[[gnu::target("avx2,bmi,popcnt")]] LineEndIndex IndexAvx2(const char* data, size_t from, size_t to,
                                                          uint32_t* out) {
  IndexCursor cursor = StartIndex(data, from, to, out);
  for (size_t at = from; at < to; at += kBlock) {
    if (!TakeBlock(data, at, to, MasksAvx2(data + at), cursor)) break;
  }
  return LineEndIndex{static_cast<size_t>(cursor.next - out), cursor.plainUntil};
}
#endif

// The first line byte among the set bits of mask (bit i for p[i]), or nullptr.
inline const char* FirstInMask(const char* p, unsigned mask) {
  while (mask != 0) {
    const int i = __builtin_ctz(mask);
    if (IsLineByte(static_cast<unsigned char>(p[i]))) return p + i;
    mask &= mask - 1;
  }
  return nullptr;
}

const char* FindLineByteBytewise(const char* p, const char* end) {
  for (; p < end; ++p) {
    if (IsLineByte(static_cast<unsigned char>(*p))) return p;
  }
  return end;
}

#if defined(__x86_64__)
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

__attribute__((target("avx2"))) const char* FindLineByteAvx2(const char* p, const char* end) {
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

using IndexFunction = LineEndIndex (*)(const char*, size_t, size_t, uint32_t*);

IndexFunction ChooseIndex() {
#if defined(__x86_64__)
  if (ProcessorRuns(ScanPath::Avx2)) return IndexAvx2;
#endif
  return IndexLineEndsPortably;
}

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

LineEndIndex IndexLineEnds(const char* data, size_t from, size_t to, uint32_t* out) {
  static const IndexFunction index = ChooseIndex();
  return index(data, from, to, out);
}

}  // namespace kestra
