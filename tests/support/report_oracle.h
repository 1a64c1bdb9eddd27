// Test support: the report kestra writes, built from its layout and the build's settings, so
// that every test and fuzzer compares with one description of it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "settings.h"

namespace kestra::testing {

// The two texts of the title box that the build sets.
struct ReportTexts {
  std::string_view credit = settings::reportCredit;
  std::string_view tagline = settings::reportTagline;
};

// The texts of a build with the default settings, as in the goldens of sample display files.
ReportTexts DefaultReportTexts();
// True when this build's title box texts are the defaults.
bool ReportTextsAreDefaults();

// One upload line's fields as the report shows them ("@" already written as "(at)").
struct ReportUpload {
  std::string fileName;
  std::string fullName;
  std::string firstName;

  bool operator==(const ReportUpload&) const = default;
};

// A caller's text as the report shows it, a byte at a time: "@" as "(at)", each byte 0 to 31
// and 127 as "?".
std::string ShownCallerText(std::string_view text);

// The four header lines, dated date.
std::string ReportHeader(std::string_view date = "12-23-26");
// One upload line, with its CR LF.
std::string ReportUploadLine(const ReportUpload& upload);
// The block written in place of upload lines when there are none.
std::string ReportNoUploads();
// The closing line, total, title box, blank line and pause.
std::string ReportFooter(uint64_t total, std::string_view clock = "1:05pm",
                         const ReportTexts& texts = {});
// A whole report: header, the upload lines or the no-uploads block, footer.
std::string ExpectedReport(const std::vector<ReportUpload>& uploads,
                           std::string_view date = "12-23-26", std::string_view clock = "1:05pm",
                           const ReportTexts& texts = {});

// The upload lines found in a report, in order.
std::vector<ReportUpload> ReportUploads(std::string_view report);

}  // namespace kestra::testing
