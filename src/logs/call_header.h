// The lines of an activity log that open and close a caller's call:
//   14:32 JANE Q DOE [ANYTOWN, USA] 08/15/91      (CallHeader)
//   15:01 Time on 27 min, 33 remaining.           (CallTerminator)
#pragma once

#include <string_view>

namespace kestra {

struct CallerNames {
  std::string_view fullName;
  std::string_view firstName;
};

// True when line opens a call: column 1 is "0", "1" or "2", column 3 is ":", column n-2 is
// "/", and the first "[" in columns 5 to n-2 stands at column 9 or later, so that a full name
// of at least one character stands in columns 7 to c-2.
bool IsCallHeader(std::string_view line);

// The caller's names from a line IsCallHeader accepted: the full name is columns 7 to c-2 for
// the first "[" at column c; the first name is the full name up to its first space, or all
// of it when it holds no space. The views point into line.
CallerNames CutCallerNames(std::string_view line);

// The last 10 characters of every CallTerminator.
inline constexpr std::string_view kTerminatorTail = "remaining.";

// True when the last 10 characters of line are "remaining.".
inline bool IsCallTerminator(std::string_view line) { return line.ends_with(kTerminatorTail); }

}  // namespace kestra
