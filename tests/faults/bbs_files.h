// Fault tests: the bytes kestra reads and writes, built here independently of the program, and
// the checks that a run lost nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestra::faults {

inline constexpr std::string_view kCrLf = "\r\n";

// Two entries from earlier failed runs, as a KESTRA.ERR holds them.
extern const std::string kEarlierEntries;

// The four header lines of a report written on date (mm-dd-yy).
std::string ReportHeader(std::string_view date);

// One upload line of a report.
std::string ReportUploadLine(std::string_view file, std::string_view fullName,
                             std::string_view firstName);

// An activity-log call: header line, the given lines, terminator, each ended by CR LF.
std::string LogCall(std::string_view fullName, const std::vector<std::string>& lines);

// An upload line of an activity log.
std::string LogUploadLine(std::string_view file, int area);

// The clock every kestra of the fault tests runs at (libfaketime sets it: KestraProcess), and the
// stamps a run takes from it: 9:41pm on 24 December 2026 (a day after the logs' calls), a run of
// less than a minute.
class RunClock {
 public:
  // DateStamps (mm-dd-yy) of the run: "12-24-26".
  std::vector<std::string> Dates() const;
  // Error-log lines ("date", zone, clock stamp, zone, message, CR LF) of the run.
  std::vector<std::string> ErrorLines(std::string_view message) const;
};

// The time libfaketime is given (KESTRA_CLOCK under the thread sanitizer), and what the run
// stamps of it.
inline constexpr char kRunTime[] = "@2026-12-24 21:41:00";
inline constexpr char kRunClockSetting[] = "2026-12-24 21:41:00";
inline constexpr char kRunDate[] = "12-24-26";
inline constexpr char kRunClockStamp[] = "9:41pm";

// The error log after a run holds `before` up to its append point (its first Ctrl-Z among the
// last 128 bytes, or its end), then exactly one entry with message, then whatever of `before`
// the entry did not reach. Empty on success, else what is wrong.
std::string CheckOneNewEntry(std::string_view before, std::string_view after,
                             std::string_view message, const RunClock& clock);

// The report holds exactly a header of the run's span followed by the given body.
std::string CheckReportPrefix(std::string_view report, std::string_view body,
                              const RunClock& clock);

}  // namespace kestra::faults
