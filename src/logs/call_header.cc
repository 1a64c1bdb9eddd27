// Recognising calls in an activity log. Columns in comments count from 1; indexes from 0.
#include "logs/call_header.h"

namespace kestra {

namespace {

constexpr size_t kNameColumn = 6;         // index of column 7, where the full name starts
constexpr size_t kBracketSearchFrom = 4;  // index of column 5
constexpr size_t kFirstBracketAllowed = 8;  // index of column 9

// Index of the first "[" in columns 5 to n-2, or npos.
size_t FindNameBracket(std::string_view line) {
  return line.substr(0, line.size() - 2).find('[', kBracketSearchFrom);
}

}  // namespace

bool IsCallHeader(std::string_view line) {
  const size_t n = line.size();
  if (n < 6) return false;
  if (line[0] < '0' || line[0] > '2' || line[2] != ':' || line[n - 3] != '/') return false;
  const size_t bracket = FindNameBracket(line);
  return bracket != std::string_view::npos && bracket >= kFirstBracketAllowed;
}

CallerNames CutCallerNames(std::string_view line) {
  const size_t bracket = FindNameBracket(line);
  const std::string_view fullName = line.substr(kNameColumn, bracket - 1 - kNameColumn);
  return CallerNames{fullName, fullName.substr(0, fullName.find(' '))};
}

}  // namespace kestra
