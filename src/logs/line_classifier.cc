// The block classifiers: plain C++ for any processor, AVX2 and AVX-512 (BW) where the processor
// has them, compiled for their instruction sets function by function so that the library builds
// and runs on a processor without them.
#include "logs/line_classifier.h"

#include <initializer_list>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace kestra {

namespace {

constexpr char kCr = 13;
constexpr char kLf = 10;
constexpr char kCtrlZ = 26;

void ClassifyPortably(const char* data, size_t blocks, BlockMasks* out) {
  for (size_t block = 0; block < blocks; ++block, data += kClassifiedBlock) {
    BlockMasks masks;
    for (size_t i = 0; i < kClassifiedBlock; ++i) {
      const char* p = data + i;
      const uint64_t bit = uint64_t{1} << i;
      if (*p == kCr) {
        masks.ends |= bit;
        if (p[-3] == '/') masks.headers |= bit;
        if (p[-1] == '.' && p[-2] == 'g' && p[-10] == 'r') masks.terminators |= bit;
      }
      if (*p == kLf) masks.feeds |= bit;
      if (*p == 0 || *p == kCtrlZ) masks.stops |= bit;
      if (*p == 'U' && p[1] == 'P' && p[7] == 'D') masks.uploads |= bit;
    }
    out[block] = masks;
  }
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
  return uint64_t{static_cast<uint32_t>(
             _mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes.low, wanted)))} |
         uint64_t{static_cast<uint32_t>(
             _mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes.high, wanted)))}
             << 32;
}

[[gnu::target("avx2,popcnt,bmi")]] void ClassifyAvx2(const char* data, size_t blocks,
                                                     BlockMasks* out) {
  for (size_t block = 0; block < blocks; ++block, data += kClassifiedBlock) {
    const Halves bytes = Load2(data);
    const uint64_t ends = Equal2(bytes, kCr);
    BlockMasks& masks = out[block];
    masks.ends = ends;
    masks.feeds = Equal2(bytes, kLf);
    masks.stops = Equal2(bytes, 0) | Equal2(bytes, kCtrlZ);
    masks.headers = ends & Equal2(Load2(data - 3), '/');
    masks.terminators = ends & Equal2(Load2(data - 1), '.') & Equal2(Load2(data - 2), 'g') &
                        Equal2(Load2(data - 10), 'r');
    masks.uploads =
        Equal2(bytes, 'U') & Equal2(Load2(data + 1), 'P') & Equal2(Load2(data + 7), 'D');
  }
}

[[gnu::target("avx512f,avx512bw"), gnu::always_inline]] inline __m512i Load64(const char* p) {
  return _mm512_loadu_si512(p);
}

[[gnu::target("avx512f,avx512bw"), gnu::always_inline]] inline uint64_t Equal64(__m512i bytes,
                                                                                char value) {
  return _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(value));
}

// Compares only where mask is set: the other bits stay 0.
[[gnu::target("avx512f,avx512bw"), gnu::always_inline]] inline uint64_t Equal64Where(
    uint64_t mask, const char* p, char value) {
  return _mm512_mask_cmpeq_epi8_mask(mask, Load64(p), _mm512_set1_epi8(value));
}

[[gnu::target("avx512f,avx512bw,popcnt,bmi")]] void ClassifyAvx512(const char* data,
                                                                   size_t blocks,
                                                                   BlockMasks* out) {
  for (size_t block = 0; block < blocks; ++block, data += kClassifiedBlock) {
    const __m512i bytes = Load64(data);
    const uint64_t ends = Equal64(bytes, kCr);
    BlockMasks& masks = out[block];
    masks.ends = ends;
    masks.feeds = Equal64(bytes, kLf);
    masks.stops = Equal64(bytes, 0) | Equal64(bytes, kCtrlZ);
    masks.headers = Equal64Where(ends, data - 3, '/');
    masks.terminators = Equal64Where(
        Equal64Where(Equal64Where(ends, data - 1, '.'), data - 2, 'g'), data - 10, 'r');
    masks.uploads = Equal64Where(Equal64Where(Equal64(bytes, 'U'), data + 1, 'P'), data + 7, 'D');
  }
}

#endif

}  // namespace

bool ClassifierPathAvailable(ClassifierPath path) {
  switch (path) {
    case ClassifierPath::Portable:
      return true;
#if defined(__x86_64__)
    case ClassifierPath::Avx2:
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") &&
             __builtin_cpu_supports("bmi");
    case ClassifierPath::Avx512:
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
             __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("bmi");
#else
    case ClassifierPath::Avx2:
    case ClassifierPath::Avx512:
      return false;
#endif
  }
  return false;
}

ClassifierPath BestClassifierPath() {
  static const ClassifierPath best = [] {
    for (ClassifierPath path : {ClassifierPath::Avx512, ClassifierPath::Avx2}) {
      if (ClassifierPathAvailable(path)) return path;
    }
    return ClassifierPath::Portable;
  }();
  return best;
}

ClassifyFunction Classifier(ClassifierPath path) {
  switch (path) {
#if defined(__x86_64__)
    case ClassifierPath::Avx2:
      return ClassifyAvx2;
    case ClassifierPath::Avx512:
      return ClassifyAvx512;
#endif
    default:
      return ClassifyPortably;
  }
}

}  // namespace kestra
