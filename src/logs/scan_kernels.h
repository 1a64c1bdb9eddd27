// The scan's table of implementations: for each scan path, the search for the bytes that end a
// line, the classifier and the candidate walk, chosen together for the path (base/scan_path.h
// detects the processor's features once and chooses the path). Line is plain C++ throughout and
// walks nothing: it reads every line by the byte rules.
#pragma once

#include <cstddef>

#include "base/scan_path.h"
#include "logs/candidate_walk.h"
#include "logs/line_classifier.h"
#include "textio/line_byte.h"

namespace kestra {

template <typename Visitor>
using CandidateWalkFunction = size_t (*)(const char* buffer, const LineMasks* masks, size_t from,
                                         size_t end, bool& inCall, Visitor& visitor);

template <typename Visitor>
struct ScanKernels {
  LineByteSearch findLineByte = FindLineBytePlainly;
  LineClassifyFunction classify = nullptr;  // nullptr for Line
  CandidateWalkFunction<Visitor> walk = nullptr;  // nullptr for Line
};

namespace kernels {

template <typename Visitor>
size_t WalkPlainly(const char* buffer, const LineMasks* masks, size_t from, size_t end,
                   bool& inCall, Visitor& visitor) {
  return WalkCandidateLines(buffer, masks, from, end, inCall, visitor);
}

#if defined(__x86_64__)
// The walk for the vector paths' processors, which all have the bit instructions (popcnt, bmi)
// that count and find bits with one instruction each.
template <typename Visitor>
[[gnu::target("popcnt,bmi")]] size_t WalkWithBitInstructions(const char* buffer,
                                                             const LineMasks* masks, size_t from,
                                                             size_t end, bool& inCall,
                                                             Visitor& visitor) {
  return WalkCandidateLines(buffer, masks, from, end, inCall, visitor);
}
#endif

}  // namespace kernels

// The implementations of path, which the processor must run.
template <typename Visitor>
ScanKernels<Visitor> ScanKernelsFor(ScanPath path) {
  switch (path) {
    case ScanPath::Line:
      return {FindLineBytePlainly, nullptr, nullptr};
    case ScanPath::Portable:
      return {FindLineBytePlainly, ClassifyLinesPlainly, kernels::WalkPlainly<Visitor>};
#if defined(__x86_64__)
    case ScanPath::Avx2:
      return {FindLineByteAvx2, ClassifyLinesAvx2, kernels::WalkWithBitInstructions<Visitor>};
    case ScanPath::Avx512:
      return {FindLineByteAvx2, ClassifyLinesAvx512, kernels::WalkWithBitInstructions<Visitor>};
#else
    case ScanPath::Avx2:
    case ScanPath::Avx512:
      break;
#endif
  }
  return {};
}

}  // namespace kestra
