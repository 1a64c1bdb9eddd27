// The line the BBS writes for an upload, recognised by fixed columns:
//   "      * File [GAMES12.ZIP] UPLOADED (Area 3)"
#pragma once

#include <optional>
#include <string_view>

#include "run/run_state.h"

namespace kestra {

struct Run;

enum class LineVerdict { NotAnUpload, Recorded, AreaExcluded };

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

// True when tag equals one of the table's non-empty entries exactly.
bool IsExcludedArea(std::string_view tag, const ExclusionTable& table);

// The cuts of an upload line, or nothing when line lacks the "      * File" prefix or the
// word "UPLOADED" at its columns.
std::optional<UploadLineCuts> CutUploadLine(std::string_view line);

// Every upload line begins with this.
inline constexpr std::string_view kUploadPrefix = "      * File";

// ExamineActivityLine for a line that begins with kUploadPrefix.
LineVerdict ExamineUploadCandidate(Run& run, std::string_view line);

// Examines a line read inside a call: an upload outside the excluded areas is written to the
// report and counted; one inside them answers AreaExcluded. Throws RunFailure when the report
// cannot be written.
inline LineVerdict ExamineActivityLine(Run& run, std::string_view line) {
  // Most lines of a call are not uploads and are told apart by their first 12 bytes here.
  return line.starts_with(kUploadPrefix) ? ExamineUploadCandidate(run, line)
                                         : LineVerdict::NotAnUpload;
}

}  // namespace kestra
