// The candidate walk's loops (see logs/candidate_walk.h) as templates over the visitor, so that
// a scanner whose visitor is a final class calls it without a virtual call and can have it
// inlined into the loop: one loop per instruction set (candidate_walk_loop.inc), each with its
// block classifier inlined.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "logs/line_classifier.h"
#include "logs/line_classifier_kernels.h"
#include "textio/field_reader.h"

namespace kestra {

namespace walk {

using namespace classifier;

// A stretch of this many blocks without a line end may belong to a line longer than a read
// allows: the walk stops before it.
inline constexpr unsigned kLongLineBlocks = kMaxValueLength / kClassifiedBlock - 12;
static_assert((kLongLineBlocks + 2) * kClassifiedBlock < kMaxValueLength);

// Bits 0 to bit - 1 (bit from 0 to 64).
inline uint64_t Below(int bit) { return bit >= 64 ? ~uint64_t{0} : (uint64_t{1} << bit) - 1; }

// The lowest set bit of mask alone.
inline uint64_t Lowest(uint64_t mask) { return mask & (~mask + 1); }

inline int Highest(uint64_t mask) { return 63 - std::countl_zero(mask); }

// The first byte of the line after the one whose CR is at offset cr.
inline size_t After(const char* data, size_t cr) { return cr + 1 + (data[cr + 1] == '\n'); }

// The block that holds the last line end walked, and its line ends.
struct WalkedEnd {
  size_t at = 0;
  uint64_t ends = 0;  // 0 before the first line end
  size_t LineStart(const char* data) const {
    return ends == 0 ? 0 : After(data, at + static_cast<size_t>(Highest(ends)));
  }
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

#define KESTRA_WALK_ATTRIBUTES
#define KESTRA_WALK_FUNCTION WalkPortably
#define KESTRA_WALK_MASKS MasksPortable
#include "logs/candidate_walk_loop.inc"
#undef KESTRA_WALK_ATTRIBUTES
#undef KESTRA_WALK_FUNCTION
#undef KESTRA_WALK_MASKS

#if defined(__x86_64__)
#define KESTRA_WALK_ATTRIBUTES [[gnu::target(KESTRA_AVX2_TARGET)]]
#define KESTRA_WALK_FUNCTION WalkAvx2
#define KESTRA_WALK_MASKS MasksAvx2
#include "logs/candidate_walk_loop.inc"
#undef KESTRA_WALK_ATTRIBUTES
#undef KESTRA_WALK_FUNCTION
#undef KESTRA_WALK_MASKS

#define KESTRA_WALK_ATTRIBUTES [[gnu::target(KESTRA_AVX512_TARGET)]]
#define KESTRA_WALK_FUNCTION WalkAvx512
#define KESTRA_WALK_MASKS MasksAvx512
#include "logs/candidate_walk_loop.inc"
#undef KESTRA_WALK_ATTRIBUTES
#undef KESTRA_WALK_FUNCTION
#undef KESTRA_WALK_MASKS
#endif

}  // namespace walk

// WalkCandidateLines (logs/candidate_walk.h) with any visitor type that has its Examine and
// Pass: a final class is called directly.
template <typename Visitor>
inline size_t WalkCandidateLinesOf(const char* data, size_t size, bool& inCall, Visitor& visitor,
                                   ClassifierPath path) {
  switch (path) {
#if defined(__x86_64__)
    case ClassifierPath::Avx2:
      return walk::WalkAvx2(data, size, inCall, visitor);
    case ClassifierPath::Avx512:
      return walk::WalkAvx512(data, size, inCall, visitor);
#endif
    default:
      return walk::WalkPortably(data, size, inCall, visitor);
  }
}

}  // namespace kestra
