// The lines of an activity log that open and close a caller's call:
//   14:32 JANE Q DOE [ANYTOWN, USA] 08/15/91      (CallHeader)
//   15:01 Time on 27 min, 33 remaining.           (CallTerminator)
#pragma once

#include <bit>
#include <cstdint>
#include <string_view>

#include "logs/byte_search.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestra {

struct CallerNames {
  std::string_view fullName;
  std::string_view firstName;
};

// The index of the first "[" in columns 5 to n-2 of a line of 6 bytes or more, or npos.
[[gnu::always_inline]] inline size_t FindNameBracket(std::string_view line) {
  constexpr size_t kBracketSearchFrom = 4;  // index of column 5
  return FindByteIn(line, kBracketSearchFrom, line.size() - 2, '[');
}

// The tests of IsCallHeader before the "[": the line has 6 bytes or more, column 1 is "0", "1"
// or "2", column 3 is ":" and column n-2 is "/".
[[gnu::always_inline]] inline bool HasCallHeaderFrame(std::string_view line) {
  const size_t n = line.size();
  return n >= 6 && line[0] >= '0' && line[0] <= '2' && line[2] == ':' && line[n - 3] == '/';
}

// True when line opens a call: HasCallHeaderFrame, and the first "[" in columns 5 to n-2 stands
// at column 9 or later, so that a full name of at least one character stands in columns 7 to c-2.
[[gnu::always_inline]] inline bool IsCallHeader(std::string_view line) {
  constexpr size_t kFirstBracketAllowed = 8;  // index of column 9
  if (!HasCallHeaderFrame(line)) return false;
  const size_t bracket = FindNameBracket(line);
  return bracket != std::string_view::npos && bracket >= kFirstBracketAllowed;
}

// The bytes IsCallHeaderInBuffer may read from the start of a line, past its end.
inline constexpr size_t kHeaderTestReach = 52;

// IsCallHeader for a line with at least kHeaderTestReach readable bytes from its start (the
// bytes past its end are read but not looked at): the "[" test of a line of up to 50 bytes
// takes three 16-byte compares and no branch on where the "[" stands.
[[gnu::always_inline]] inline bool IsCallHeaderInBuffer(std::string_view line) {
#if defined(__SSE2__)
  if (!HasCallHeaderFrame(line)) return false;
  const size_t n = line.size();
  // Bit j: byte 4 + j is "[", for bytes 4 to 51, kept for the bytes before n - 2.
  const __m128i bracket = _mm_set1_epi8('[');
  const auto marks = [&](size_t at) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + at));
    return static_cast<uint64_t>(
        static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, bracket))));
  };
  const size_t searched = n - 2 - 4;  // bytes 4 to n-3
  uint64_t found = marks(4) | marks(20) << 16 | marks(36) << 32;
  if (searched < 48) found &= (uint64_t{1} << searched) - 1;
  // The first "[" must stand at index 8 or later: none in bytes 4 to 7.
  if ((found & 0xF) != 0) return false;
  if (found != 0) return true;
  return searched > 48 && FindByteIn(line, 52, n - 2, '[') != std::string_view::npos;
#else
  return IsCallHeader(line);
#endif
}

// The caller's names from a line IsCallHeader accepted: the full name is columns 7 to c-2 for
// the first "[" at column c; the first name is the full name up to its first space, or all
// of it when it holds no space. The views point into line.
CallerNames CutCallerNames(std::string_view line);

// The last 10 characters of every CallTerminator.
inline constexpr std::string_view kTerminatorTail = "remaining.";

// True when the last 10 characters of line are "remaining.".
inline bool IsCallTerminator(std::string_view line) { return line.ends_with(kTerminatorTail); }

}  // namespace kestra
