// Telling a log saved with Unix line ends.
#include "logs/scan_notes.h"

namespace kestra {

bool HasUnixLineEnds(std::string_view start) {
  if (start.size() < kLeastJudgedBytes) return false;
  const std::string_view judged = start.substr(0, kJudgedBytes);
  return judged.find('\r') == std::string_view::npos && judged.find('\n') != std::string_view::npos;
}

}  // namespace kestra
