// Walking the lines of an activity log that may matter to the call scanner, a block of bytes
// at a time, without looking at the others one by one.
//
// The call scanner reads every line in one of two states: seeking a CallHeader, where a line
// matters only when it may be a CallHeader, or in a call, where it matters when it may be a
// CallTerminator or an upload line. The classifier's masks give the candidates (a line can be a
// CallHeader only with "/" 3 bytes before its end, a CallTerminator only ending in "r", "g" and
// "." at their places, an upload line only holding "U", "P" and "D" at the distances of
// "UPLOADED"); the walk hands each candidate to the visitor in order, in the state it is read in,
// and counts the lines between, which cannot change the state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "logs/line_classifier.h"

namespace kestra {

// What the walk hands on. Calls come in the order of the lines.
class CandidateVisitor {
 public:
  virtual ~CandidateVisitor() = default;
  // The lines up to the next candidate are all read in the same state (only an examined line
  // can change it), so each call gives the lines passed over since the one before it.
  // Examine: passedLines lines not handed on, read in the state inCall (none of them a
  // CallHeader when seeking, none a CallTerminator or upload line in a call), then a line that
  // may matter, read in the state inCall, examined as the line-by-line scan would; answers
  // whether the scan is in a call after it. May throw: the walk then ends there.
  virtual bool Examine(std::string_view line, bool inCall, uint64_t passedLines) = 0;
  // At the end of the walk: the lines passed over since the last Examine, read in the state
  // inCall; called only with a count that is not 0.
  virtual void Pass(uint64_t passedLines, bool inCall) = 0;
};

// Walks the lines at the front of data[0, size) that FieldReader::ReadLine would return in place:
// each ended by a CR with the byte after it inside the view (an LF there belongs to the line
// end), holding no NUL, Ctrl-Z or other LF, and not longer than about 32,000 bytes (a longer one
// stops the walk before it, so the reader's rules, limit included, apply to it). Stops before the
// first line that is not such a line. Returns the bytes walked, a whole number of lines;
// inCall is the scan state before the first line and after the last (or, when Examine throws,
// the state that line was read in). path must be available (ClassifierPathAvailable).
// data must be readable from data - kClassifierLookBehind to data + size + 128.
size_t WalkCandidateLines(const char* data, size_t size, bool& inCall, CandidateVisitor& visitor,
                          ClassifierPath path);

// How far past a walked view WalkCandidateLines may read.
inline constexpr size_t kWalkLookAhead = 128;

}  // namespace kestra
