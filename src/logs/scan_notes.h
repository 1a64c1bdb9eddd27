// What the scan of the logs notes beside the report, for the warnings and for kestra --check:
// the areas the upload lines name, the uploads left out by area, and of each log the dates of
// its first and last call and whether it has Unix line ends.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "config/exclusion_list.h"
#include "logs/named_areas.h"

namespace kestra {

// A log's first bytes are judged for Unix line ends: at least kLeastJudgedBytes of them (a
// shorter log cannot tell), and at most kJudgedBytes.
inline constexpr size_t kLeastJudgedBytes = 512;
inline constexpr size_t kJudgedBytes = 4096;

// True when start, the first bytes of a log, holds kLeastJudgedBytes or more, and its first
// kJudgedBytes hold a line feed and no CR: the log was saved with Unix line ends, and since
// only a CR ends a log's line, no line of it is read as the BBS wrote it.
bool HasUnixLineEnds(std::string_view start);

// The date at the end of a call's header line, "12/23/26"; empty for none.
class CallDate {
 public:
  static constexpr size_t kSize = 8;
  // The last kSize characters of header (all of a shorter one).
  void Take(std::string_view header) {
    if (header.size() >= kSize) [[likely]] {
      std::memcpy(text_.data(), header.data() + header.size() - kSize, kSize);
      size_ = kSize;
    } else {
      std::memcpy(text_.data(), header.data(), header.size());
      size_ = header.size();
    }
  }
  std::string_view text() const { return std::string_view(text_.data(), size_); }

 private:
  std::array<char, kSize> text_{};
  size_t size_ = 0;
};

// Of the log read last.
struct LogNotes {
  CallDate firstCall;
  CallDate lastCall;
};

struct ScanNotes {
  // Areas named by the upload lines of every log read, up to its bound. Once each area of the
  // exclusion list has been named exactly, no area is noted any more: a near miss is looked for
  // only for an area the logs never name.
  NamedAreas areas;
  // The upload lines met in each excluded area, by its first entry in the exclusion table (each
  // ends its call, whose later uploads are not read).
  std::array<uint64_t, kExclusionCount> leftOut{};
  // Each entry of the exclusion table that an upload line names exactly.
  std::array<bool, kExclusionCount> named{};
  LogNotes log;
  // The logs opened that have Unix line ends (HasUnixLineEnds), as the run names them
  // ("ACTIVITY.001").
  std::vector<std::string> unixLineEndLogs;
};

}  // namespace kestra
