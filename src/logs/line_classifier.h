// Classifying an activity log 64 bytes at a time: bit masks of the line ends, of the bytes that
// need the reader's byte rules, and of the marker bytes that tell the lines which may matter to
// the call scanner from the rest. The vector unit is chosen at run time; every path gives the
// same masks.
#pragma once

#include <cstddef>
#include <cstdint>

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
  bool operator==(const BlockMasks&) const = default;
};

enum class ClassifierPath { Portable, Avx2, Avx512 };

// Fills out[0, blocks) for the blocks at data, data + 64, ...; reads from
// data - kClassifierLookBehind to data + 64 * blocks + kClassifierLookAhead.
using ClassifyFunction = void (*)(const char* data, size_t blocks, BlockMasks* out);

// Whether this processor can run path (Portable always).
bool ClassifierPathAvailable(ClassifierPath path);

// The widest path this processor runs.
ClassifierPath BestClassifierPath();

// The classifier of path, which must be available.
ClassifyFunction Classifier(ClassifierPath path);

}  // namespace kestra
