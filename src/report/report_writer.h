// The daily upload report, <ReportPath>.BBS: a display file of header, one line per upload
// (or the no-uploads block), total and title box, written as the logs are read.
#pragma once

#include <string_view>

namespace kestra {

struct Run;

inline constexpr std::string_view kReportExtension = ".BBS";

// The record of one reported upload; any field may be empty.
struct UploadEntry {
  std::string_view fileName;
  std::string_view fullName;
  std::string_view firstName;
};

// Creates reportPath + ".BBS" (emptying an earlier report) and writes the header with the
// current DateStamp. Throws RunFailure on the report channel when that fails.
void BeginReport(Run& run);

// Writes the upload's line, "@" in the caller's texts written as "(at)", and counts it in
// uploadsWritten.
void WriteUploadLine(Run& run, const UploadEntry& entry);

// Writes the no-uploads block when no upload line was written, then the footer with the total
// and the start-up ClockStamp, and closes every file.
void FinishReport(Run& run);

}  // namespace kestra
