// Classifying an activity log 64 bytes at a time: bit masks of the line ends, of the bytes that
// need the reader's byte rules, and of the marker bytes that tell the lines which may matter to
// the call scanner from the rest. The vector unit is chosen at run time; every path gives the
// same masks (the scan's table of implementations, logs/scan_kernels.h, chooses one).
#pragma once

#include <cstddef>
#include <cstdint>


namespace kestra {

inline constexpr size_t kClassifiedBlock = 64;

// Bytes before a block and after it that the classifier reads.
inline constexpr size_t kClassifierLookBehind = 10;
inline constexpr size_t kClassifierLookAhead = 8;

// The masks of a 64-byte stretch, bit i for its byte i: its line ends, the bytes the reader's
// rules must read, the candidates (the line ends of the lines that may matter to the call
// scanner) and, of those, the ones that hold an upload mark.
struct LineMasks {
  uint64_t ends = 0;  // CR
  uint64_t odd = 0;   // NUL, Ctrl-Z, and LF not after a CR: bytes for the reader's rules
  // CRs of lines that may be a CallHeader, a CallTerminator or an upload line. A line matters
  // only as one of them in each state of the scan, and the others are rare in that state: one
  // mask serves both.
  uint64_t candidates = 0;
  uint64_t uploads = 0;  // CRs of lines holding an upload mark
  bool operator==(const LineMasks&) const = default;
};

// What runs into a block from the bytes before it (both 0 before the first byte classified):
// whether the byte before it is a CR, and whether a line holding an upload mark is open.
struct LineCarries {
  uint64_t crBefore = 0;
  uint64_t uploadOpen = 0;
};

// Fills out[0, blocks) for the blocks at data, data + 64, ..., with carries into the first, and
// returns the carries out of the last; reads from data - kClassifierLookBehind to
// data + 64 * blocks + kClassifierLookAhead.
using LineClassifyFunction = LineCarries (*)(const char* data, size_t blocks, LineMasks* out,
                                             LineCarries carries);

// The classifiers: plain C++, and for processors with AVX2 and with AVX-512 (BW).
LineCarries ClassifyLinesPlainly(const char* data, size_t blocks, LineMasks* out,
                                 LineCarries carries);
#if defined(__x86_64__)
LineCarries ClassifyLinesAvx2(const char* data, size_t blocks, LineMasks* out,
                              LineCarries carries);
LineCarries ClassifyLinesAvx512(const char* data, size_t blocks, LineMasks* out,
                                LineCarries carries);
#endif

}  // namespace kestra
