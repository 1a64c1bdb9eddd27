// What the examination of a block found, as the candidate walk reads it: the lines that change
// something in one state of the call scan, each with what it is, and the places where the walk
// must stop and leave a line to the reader's byte rules, in the order of their places.
#pragma once

#include <cstddef>
#include <cstdint>

#include "logs/area_tag_place.h"

namespace kestra {

enum class LineEventKind : uint8_t {
  Header,          // a CallHeader: opens a call while seeking
  Terminator,      // a CallTerminator: ends a call
  Upload,          // an upload to record, read in a call
  ExcludedUpload,  // an upload to an excluded area, read in a call
  // A line the walk does not take: one holding a byte for the reader's rules, a very long one,
  // or one that may matter and could not be examined (a block's first line, whose start is not
  // in the block).
  Stop,
  End,  // the last line of the block ended before its last byte: the walk ends before the next
};

// A line start that is not in the block: the walk's own starting place.
inline constexpr uint32_t kStartNotInBlock = ~uint32_t{0};

struct LineEvent {
  uint32_t start = 0;  // the line's first byte, or kStartNotInBlock
  // The place of the event, in order: the line's CR; for a Stop the byte that stops the walk; for
  // an End, start.
  uint32_t at = 0;
  uint32_t linesBefore = 0;  // the CRs of the block before the line
  LineEventKind kind = LineEventKind::End;
  // For an Upload or an ExcludedUpload, where its AreaTag is in the line (which ends at at).
  AreaTagPlace areaTag;
  bool operator==(const LineEvent&) const = default;
};
static_assert(sizeof(LineEvent) == 16, "four events to a cache line");

// The most events a block keeps; a block with more ends its events early, and the scan reads the
// rest of it line by line.
inline constexpr size_t kEventsPerBlock = 8192;

}  // namespace kestra
