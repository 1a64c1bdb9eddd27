// Walking the lines of an activity log that may matter to the call scanner, by the events the
// examination of their block found (logs/line_events.h), without looking at the other lines.
//
// The call scanner reads every line in one of two states: seeking a CallHeader, where a line
// matters only when it is a CallHeader, or in a call, where it matters when it is a
// CallTerminator or an upload line. The examination has found what each line that may matter
// is, in either state, and where the lines are that the walk must leave to the reader's rules;
// the walk hands the visitor, in order, each line that changes something in the state it is read
// in, and counts the lines between, which cannot change the state. The walk never looks at a
// line's bytes to tell what it is.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "logs/line_events.h"

namespace kestra {

// How many events ahead of the one taken the walk fetches the lines of.
inline constexpr ptrdiff_t kEventsFetchedAhead = 8;

// Walks the lines of buffer from from, a line start in the block whose events are
// events[0, count), that FieldReader::ReadLine would return in place, up to the first Stop or
// the End; linesBefore is the count of CRs in the block before from. Hands the visitor, in order:
//   Examine(line, inCall, passedLines, kind, areaTag): passedLines lines not handed on, read in
//     the state inCall (none of them a CallHeader when seeking, none a CallTerminator or upload
//     line in a call), then a line read in the state inCall that is what kind says (Header while
//     seeking; Terminator, Upload or ExcludedUpload in a call); line is a callable that returns
//     the line's view, for a visitor that takes names from its bytes, and areaTag one that
//     returns where an upload's AreaTag is in it. Returns whether the scan is in a call after
//     it. May throw: the walk then ends there.
//   Pass(passedLines, inCall): at the end, the lines passed over since the last Examine (a count
//     that is not 0), read in the state inCall.
// Returns the bytes walked from from, a whole number of lines, and sets linesAtStop to the count
// of CRs in the block before where it stopped; inCall is the scan state before the first line and
// after the last (or, when Examine throws, the state that line was read in).
template <typename Visitor>
[[gnu::always_inline]] inline size_t WalkCandidateLines(const char* buffer, const LineEvent* events,
                                                        size_t count, size_t from,
                                                        uint64_t linesBefore, bool& inCall,
                                                        Visitor& visitor, uint64_t& linesAtStop) {
  const LineEvent* event = std::partition_point(events, events + count,
                                                [from](const LineEvent& e) { return e.at < from; });
  bool state = inCall;
  uint64_t lines = linesBefore;
  for (; event != events + count; ++event) {
    // The lines of the events ahead are asked into the cache while the walk takes these: in a
    // block the reader thread read and examined, each line would otherwise be fetched from the
    // other processor's cache only when the visitor reads it.
    if (events + count - event > kEventsFetchedAhead) {
      const LineEvent& ahead = event[kEventsFetchedAhead];
      __builtin_prefetch(buffer + ahead.at);
      if (ahead.start != kStartNotInBlock) __builtin_prefetch(buffer + ahead.start);
    }
    const LineEventKind kind = event->kind;
    if (kind == LineEventKind::Stop || kind == LineEventKind::End) {
      const size_t stop = event->start == kStartNotInBlock ? from : event->start;
      assert(stop >= from && "a line start after the walk's");
      if (event->linesBefore > lines) visitor.Pass(event->linesBefore - lines, state);
      inCall = state;
      linesAtStop = event->linesBefore;
      return stop - from;
    }
    // A line of the other state is one passed over.
    if ((kind == LineEventKind::Header) == state) continue;
    const auto line = [buffer, event] {
      return std::string_view(buffer + event->start, event->at - event->start);
    };
    const auto areaTag = [event] { return event->areaTag; };
    inCall = state;
    state = visitor.Examine(line, state, event->linesBefore - lines, kind, areaTag);
    lines = event->linesBefore + 1;
  }
  // The events ended before from: nothing is walked.
  inCall = state;
  linesAtStop = linesBefore;
  return 0;
}

}  // namespace kestra
