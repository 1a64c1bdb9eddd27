// Classifying an activity log 64 bytes at a time: bit masks of the line ends, of the bytes that
// need the reader's byte rules, and of the marker bytes that tell the lines which may matter to
// the call scanner from the rest. The vector unit is chosen at run time; every path gives the
// same masks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/scan_path.h"

namespace kestra {

inline constexpr size_t kClassifiedBlock = 64;

// Bytes before a block and after it that the classifier reads.
inline constexpr size_t kClassifierLookBehind = 10;
inline constexpr size_t kClassifierLookAhead = 8;

// The masks of one block, bit i for byte i of the block (p[i]).
struct BlockMasks {
  uint64_t ends = 0;         // CR
  uint64_t feeds = 0;        // LF
  uint64_t stops = 0;        // NUL or Ctrl-Z
  uint64_t headers = 0;      // CR with "/" 3 bytes before it: the line may be a CallHeader
  uint64_t terminators = 0;  // CR with "r" 10, "g" 2 and "." 1 byte before: may end "remaining."
  uint64_t uploads = 0;      // "U", with "P" 1 and "D" 7 bytes after it: may start "UPLOADED"
};

// What the candidate walk needs of a block: its BlockMasks with what runs into it from the bytes
// before it (LineCarries).
struct LineMasks {
  uint64_t ends = 0;     // CR
  uint64_t odd = 0;      // NUL, Ctrl-Z, and LF not after a CR: bytes for the reader's rules
  uint64_t headers = 0;  // CRs of lines that may be a CallHeader
  uint64_t calls = 0;    // CRs of lines that may be a CallTerminator or an upload line
  bool operator==(const LineMasks&) const = default;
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

// What runs into a block from the bytes before it (both 0 before the first byte classified):
// whether the byte before it is a CR, and whether a line holding an upload mark is open.
struct LineCarries {
  uint64_t crBefore = 0;
  uint64_t uploadOpen = 0;
};

// The carries into the block at data + at (at > 0), from the bytes of data before it.
LineCarries LineCarriesAt(const char* data, size_t at);

// The LineMasks of a block from its BlockMasks and the carries into it; leaves the carries out
// of it.
inline LineMasks LineMasksOf(const BlockMasks& m, LineCarries& carries) {
  LineMasks line;
  line.ends = m.ends;
  line.odd = m.stops | (m.feeds & ~(m.ends << 1 | carries.crBefore));
  carries.crBefore = m.ends >> 63;
  line.headers = m.headers;
  line.calls = m.ends & (m.terminators | UploadEnds(m.ends, m.uploads, carries.uploadOpen));
  return line;
}

// Fills out[0, blocks) for the blocks at data, data + 64, ..., with carries into the first;
// reads from data - kClassifierLookBehind to data + 64 * blocks + kClassifierLookAhead.
using LineClassifyFunction = void (*)(const char* data, size_t blocks, LineMasks* out,
                                      LineCarries carries);

// The classifier of path (Portable, Avx2 or Avx512), which the processor must run.
LineClassifyFunction LineClassifier(ScanPath path);

}  // namespace kestra
