// Walking the lines of an activity log that may matter to the call scanner, 64 bytes at a time
// from the masks worked out when the bytes were read (LineMasks), without looking at the other
// lines one by one.
//
// The call scanner reads every line in one of two states: seeking a CallHeader, where a line
// matters only when it may be a CallHeader, or in a call, where it matters when it may be a
// CallTerminator or an upload line. The masks give the candidates for both states (a line can be
// a CallHeader only with "/" 3 bytes before its end, a CallTerminator only ending in "r", "g" and
// "." at their places, an upload line only holding "U", "P" and "D" at the distances of
// "UPLOADED"). The examination of each block (logs/classified_log.h) has then found what each
// candidate is, in either state; the walk hands the visitor, in order, each line that changes
// something in the state it is read in, with what it was found to be, and counts the lines
// between, which cannot change the state. The walk never looks at a line's bytes to tell what it
// is.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "logs/line_classifier.h"
#include "textio/field_reader.h"

namespace kestra {

// What the examination found a line handed to the visitor to be: while seeking, a CallHeader; in
// a call, a CallTerminator, an upload to record or an upload to an excluded area.
enum class CandidateFound { Header, Terminator, Upload, ExcludedUpload };

namespace walk {

// A stretch of this many blocks without a line end may belong to a line longer than a read
// allows: the walk stops before it.
inline constexpr unsigned kLongLineBlocks = kMaxValueLength / kClassifiedBlock - 12;
static_assert((kLongLineBlocks + 2) * kClassifiedBlock < kMaxValueLength);

// How far ahead of the block it walks the walk has the log's bytes brought into the cache.
inline constexpr size_t kPrefetchAhead = 2048;

// Bits 0 to bit - 1 (bit from 0 to 64).
inline uint64_t Below(uint64_t bit) { return bit >= 64 ? ~uint64_t{0} : (uint64_t{1} << bit) - 1; }

// The lowest set bit of mask alone.
inline uint64_t Lowest(uint64_t mask) { return mask & (~mask + 1); }

inline size_t Highest(uint64_t mask) { return 63 - static_cast<size_t>(std::countl_zero(mask)); }

// The first byte of the line after the one whose CR is at offset cr.
inline size_t After(const char* data, size_t cr) { return cr + 1 + (data[cr + 1] == '\n'); }

}  // namespace walk

// Walks the lines of buffer from offset from to end that FieldReader::ReadLine would return in
// place: each ended by a CR before end - 1 (an LF right after it belongs to the line end),
// holding no NUL, Ctrl-Z or other LF, and not longer than about 32,000 bytes (a longer one stops
// the walk before it, so the reader's rules, limit included, apply to it). Stops before the first
// line that is not such a line, and before a candidate the examination could not examine. masks are those of buffer's blocks from its first byte (the
// block of byte k is masks[k / 64]), that byte and from each the start of a line. Hands the
// visitor, in order:
//   Examine(line, inCall, passedLines, found): passedLines lines not handed on, read in the
//     state inCall (none of them a CallHeader when seeking, none a CallTerminator or upload line
//     in a call), then a line read in the state inCall that is what found says; line is a
//     callable that returns the line's view, for a visitor that takes names from its bytes.
//     Returns whether the scan is in a call after it. May throw: the walk then ends there.
//   Pass(passedLines, inCall): at the end, the lines passed over since the last Examine (a
//     count that is not 0), read in the state inCall.
// Returns the bytes walked from from, a whole number of lines; inCall is the scan state before
// the first line and after the last (or, when Examine throws, the state that line was read in).
template <typename Visitor>
[[gnu::always_inline]] inline size_t WalkCandidateLines(const char* buffer, const LineMasks* masks,
                                                        size_t from, size_t end, bool& inCall,
                                                        Visitor& visitor) {
  using namespace walk;
  if (end - from < 2) return 0;
  // A line end is a CR before last: the byte after it must be in view.
  const size_t last = end - 1;
  bool state = inCall;
  uint64_t lines = 0;       // line ends walked in the blocks before the current one
  uint64_t unreported = 0;  // the first line neither examined nor passed on
  size_t lastEnd = 0;       // the last line end walked, when lines is not 0
  unsigned blocksWithoutEnd = 0;
  size_t at = from - from % kClassifiedBlock;
  // The bytes of the first block from from on; an LF at from is one the reader's rules take, as
  // a walk starting there has no CR before it.
  uint64_t inView = ~Below(from % kClassifiedBlock);
  uint64_t oddAtStart = static_cast<uint64_t>(buffer[from] == '\n') << (from % kClassifiedBlock);
  const auto lineStart = [&] { return lines == 0 ? from : After(buffer, lastEnd); };
  for (;;) {
    // The walk reads the bytes only where a line may matter: they are asked for ahead, as a read
    // of every byte would have had them brought.
    __builtin_prefetch(buffer + at + kPrefetchAhead);
    const LineMasks& m = masks[at / kClassifiedBlock];
    uint64_t ends = m.ends & inView;
    if (last - at < kClassifiedBlock) ends &= Below(last - at);
    const uint64_t odd = (m.odd & inView) | oddAtStart;
    if (odd != 0) ends &= Below(static_cast<uint64_t>(std::countr_zero(odd)));
    // The candidates with no kind could not be examined; of the others, those of the state read
    // in are handed on and the rest passed over.
    const uint64_t unexamined =
        m.candidates & ~(m.headers | m.terminators | m.uploads | m.excluded);
    for (uint64_t left = ends & m.candidates; left != 0;) {
      const uint64_t matters =
          left & (unexamined | (state ? m.terminators | m.uploads | m.excluded : m.headers));
      if (matters == 0) break;
      const uint64_t candidate = Lowest(matters);
      const uint64_t earlier = ends & (candidate - 1);
      const uint64_t index = lines + static_cast<uint64_t>(std::popcount(earlier));
      const size_t cr = at + static_cast<size_t>(std::countr_zero(candidate));
      // The start is worked out, and the byte before it read, only for a line whose bytes are
      // looked at.
      const auto line = [&] {
        const size_t start = earlier != 0 ? After(buffer, at + Highest(earlier)) : lineStart();
        return std::string_view(buffer + start, cr - start);
      };
      inCall = state;
      if ((unexamined & candidate) != 0) {
        if (index > unreported) visitor.Pass(index - unreported, state);
        return static_cast<size_t>(line().data() - buffer) - from;
      }
      const CandidateFound found = !state                              ? CandidateFound::Header
                                   : (m.terminators & candidate) != 0 ? CandidateFound::Terminator
                                   : (m.uploads & candidate) != 0     ? CandidateFound::Upload
                                                                      : CandidateFound::ExcludedUpload;
      state = visitor.Examine(line, state, index - unreported, found);
      unreported = index + 1;
      left &= ~(candidate | (candidate - 1));
    }
    if (ends != 0) {
      lines += static_cast<uint64_t>(std::popcount(ends));
      lastEnd = at + Highest(ends);
      blocksWithoutEnd = 0;
    } else if (++blocksWithoutEnd >= kLongLineBlocks) {
      break;
    }
    if (odd != 0) break;
    at += kClassifiedBlock;
    if (at >= last) break;
    inView = ~uint64_t{0};
    oddAtStart = 0;
  }
  if (lines > unreported) visitor.Pass(lines - unreported, state);
  inCall = state;
  return lineStart() - from;
}

}  // namespace kestra
