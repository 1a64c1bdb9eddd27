// The line the BBS writes for an upload, recognised by fixed columns:
//   "      * File [GAMES12.ZIP] UPLOADED (Area 3)"
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "base/byte_words.h"
#include "config/exclusion_list.h"
#include "logs/area_tag_place.h"

namespace kestra {

enum class LineVerdict : uint8_t { NotAnUpload, Recorded, AreaExcluded };

// What the fixed-column cuts find in a line that passes the prefix and "UPLOADED" tests.
struct UploadLineCuts {
  std::string_view areaTag;   // from the leftmost "(" of the last 26 characters; may be empty
  size_t closingBracket = 0;  // column (from 1) of the rightmost "]" in columns 18 to 27, or 0
  std::optional<std::string_view> fileName;  // columns 15 to closingBracket-1 when column 14 is "["
};

// True when "UPLOADED" ends at a column from 27 to 36 (for a shorter line: its last 8 bytes).
bool FindUploadedWord(std::string_view line);

// The AreaTag: from the leftmost "(" among the last 26 characters to the first ")" at its 8th
// position or later; the rest of the line when there is no such ")"; empty without a "(".
std::string_view CutAreaTag(std::string_view line);

// The non-empty entries of an exclusion table, gathered once for the scan, which tests every
// upload line's AreaTag against them: most of the table's 25 entries are usually empty.
class ExcludedAreas {
 public:
  ExcludedAreas() = default;  // no entries
  // Views into table, which must outlive this.
  explicit ExcludedAreas(const ExclusionTable& table);
  // True when tag equals one of the entries exactly.
  bool Hold(std::string_view tag) const;
  // The entries that tag equals exactly, by their index in the table, into entries; returns
  // their count.
  size_t EntriesHolding(std::string_view tag,
                        std::array<uint8_t, kExclusionCount>& entries) const;

 private:
  std::array<std::string_view, kExclusionCount> tags_{};
  std::array<uint8_t, kExclusionCount> entries_{};  // each tag's index in the table
  size_t count_ = 0;
};

// True when tag equals one of the table's non-empty entries exactly.
bool IsExcludedArea(std::string_view tag, const ExclusionTable& table);

// The cuts of an upload line, or nothing when line lacks the "      * File" prefix or the
// word "UPLOADED" at its columns.
std::optional<UploadLineCuts> CutUploadLine(std::string_view line);

// Every upload line begins with this.
inline constexpr std::string_view kUploadPrefix = "      * File";

// What a line read inside a call is to the scan. Sixteen bytes, returned in registers.
struct LineExamined {
  // For Recorded, the file name the line gives, a view into it; nullptr when the line has no
  // "[" before the name, and the name held from the call's earlier upload stays.
  const char* fileName = nullptr;
  uint32_t fileNameSize = 0;
  LineVerdict verdict = LineVerdict::NotAnUpload;
  // For Recorded and AreaExcluded, where the line's AreaTag is.
  AreaTagPlace areaTag;
};

// ExamineActivityLine for a line that begins with kUploadPrefix.
LineExamined ExamineUploadCandidate(std::string_view line, const ExcludedAreas& exclusions);

// What ExamineActivityLine returns for a line it has been seen to return Recorded for, with its
// AreaTag at areaTag: only the file name is cut again.
LineExamined RecordedUpload(std::string_view line, AreaTagPlace areaTag);

// For a line of 36 bytes or more: true when "UP" starts at some column from 20 to 29, as it
// must where "UPLOADED" ends at a column from 27 to 36. Four 8-byte words, no branch.
inline bool MayHoldUploadedWord(std::string_view line) {
  const auto pairs = [&line](size_t at) {
    return ByteMatches(WordAt(line.data() + at), 'U') &
           ByteMatches(WordAt(line.data() + at + 1), 'P');
  };
  // Starts at indexes 19 to 26, then 27 and 28: the first two bytes of the second word,
  // whatever the byte order.
  uint64_t firstTwo = 0;
  const unsigned char two[2] = {0xFF, 0xFF};
  std::memcpy(&firstTwo, two, sizeof two);
  return (pairs(19) | (pairs(27) & firstTwo)) != 0;
}

// Examines a line read inside a call: an upload outside the excluded areas returns Recorded
// (with the file name it gives), one inside them AreaExcluded.
inline LineExamined ExamineActivityLine(std::string_view line, const ExcludedAreas& exclusions) {
  // Most lines of a call are not uploads and are told apart here: by their first 12 bytes, and
  // for the usual length of a "* File" line by where "UP" stands.
  if (!line.starts_with(kUploadPrefix)) return {};
  if (line.size() >= 36 && !MayHoldUploadedWord(line)) return {};
  return ExamineUploadCandidate(line, exclusions);
}

}  // namespace kestra
