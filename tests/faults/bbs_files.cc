// Expected bytes of the report and the error log.
#include "faults/bbs_files.h"

#include "support/report_oracle.h"

namespace kestra::faults {

namespace {

// Defined ahead of kEarlierEntries, which is built from it at start-up: strings in one source file
// are initialized in the order they are written.
const std::string kRuleLine = std::string(79, '-') + "\r\n";

// Pads text with spaces to the next 14-column zone after it.
std::string Zoned(std::string_view text) {
  std::string out(text);
  // Adds 1 to 14 spaces, so a text that already fills its zone moves on by a whole one: "12-24-26"
  // gets 6, "9:41pm" gets 8, and 14 characters get 14.
  out.append(14 - out.size() % 14, ' ');
  return out;
}

}  // namespace

const std::string kEarlierEntries =
    "12-21-91      1:05pm        KESTRA.DAT not found\r\n" + kRuleLine +
    "12-22-91      10:30am       KESTRA could not find ACTIVITY.002\r\n" + kRuleLine;

std::string ReportHeader(std::string_view date) { return testing::ReportHeader(date); }

std::string ReportUploadLine(std::string_view file, std::string_view fullName,
                             std::string_view firstName) {
  return testing::ReportUploadLine(
      testing::ReportUpload{std::string(file), std::string(fullName), std::string(firstName)});
}

std::string LogCall(std::string_view fullName, const std::vector<std::string>& lines) {
  std::string call = "08:14 " + std::string(fullName) + " [ANYTOWN, USA] 12/23/26\r\n";
  for (const std::string& line : lines) call += line + "\r\n";
  return call + "08:41 Time on 27 min, 33 remaining.\r\n";
}

std::string LogUploadLine(std::string_view file, int area) {
  return "      * File [" + std::string(file) + "] UPLOADED (Area " + std::to_string(area) + ")";
}

std::vector<std::string> RunClock::Dates() const { return {kRunDate}; }

std::vector<std::string> RunClock::ErrorLines(std::string_view message) const {
  return {Zoned(kRunDate) + Zoned(kRunClockStamp) + std::string(message) + "\r\n"};
}

std::string CheckOneNewEntry(std::string_view before, std::string_view after,
                             std::string_view message, const RunClock& clock) {
  // A Ctrl-Z further back counts as plain text: in a log of 300 bytes the search starts at 172.
  const size_t from = before.size() > 128 ? before.size() - 128 : 0;
  size_t point = before.find('\x1A', from);
  if (point == std::string_view::npos) point = before.size();
  // An after that is shorter than the append point also fails here, since substr clips its length;
  // the after.substr(point) in the last message therefore cannot throw.
  if (after.substr(0, point) != before.substr(0, point)) {
    return "the error log's text before its append point changed";
  }
  for (const std::string& line : clock.ErrorLines(message)) {
    std::string expected(before.substr(0, point));
    expected += line + kRuleLine;
    // The entry is expected to overwrite from the append point without shortening the log, so old
    // bytes past its end stay. With 300 bytes, a Ctrl-Z at 175 and a 10-character message, the
    // entry takes 121 bytes and the last 4 remain.
    if (expected.size() < before.size()) expected += before.substr(expected.size());
    if (after == expected) return {};
  }
  return "the error log does not hold exactly one new entry \"" + std::string(message) +
         "\"; it holds: " + std::string(after.substr(point));
}

std::string CheckReportPrefix(std::string_view report, std::string_view body,
                              const RunClock& clock) {
  for (const std::string& date : clock.Dates()) {
    if (report == ReportHeader(date) + std::string(body)) return {};
  }
  // A long report is described by its size alone, which keeps the failure message readable; the
  // zero date serves only for its length.
  if (report.size() > 600) {
    return "the report is not its header and the expected lines (" + std::to_string(report.size()) +
           " bytes, expected " + std::to_string(ReportHeader("00-00-00").size() + body.size()) +
           ")";
  }
  return "the report is not its header and the expected lines: " + std::string(report);
}

}  // namespace kestra::faults
