// Recognising calls in an activity log. Columns in comments count from 1; indexes from 0.
#include "logs/call_header.h"

namespace kestra {

namespace {

constexpr size_t kNameColumn = 6;  // index of column 7, where the full name starts

}  // namespace

CallerNames CutCallerNames(std::string_view line) {
  const size_t bracket = FindNameBracket(line);
  const std::string_view fullName = line.substr(kNameColumn, bracket - 1 - kNameColumn);
  return CallerNames{fullName, fullName.substr(0, FindByteIn(fullName, 0, fullName.size(), ' '))};
}

}  // namespace kestra
