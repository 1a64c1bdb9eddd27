// The check: the run's reading phases, with the report only looked for and the logs scanned
// into a count, each phase tried even after another has failed.
#include "run/check_program.h"

#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/file_names.h"
#include "base/platform.h"
#include "base/run_failure.h"
#include "base/stamps.h"
#include "config/configuration.h"
#include "config/exclusion_list.h"
#include "config/warnings.h"
#include "console/progress_screen.h"
#include "logs/activity_log.h"
#include "logs/upload_entry.h"
#include "report/error_log.h"
#include "report/report_clash.h"
#include "run/log_warnings.h"
#include "run/missing_run_files.h"
#include "run/outcome_lines.h"
#include "textio/channel_table.h"
#include "textio/dos_name.h"

namespace kestra {

namespace {

namespace fs = std::filesystem;

// The uploads a run would list.
class UploadCount final : public UploadSink {
 public:
  void TakeUpload(const UploadEntry&) override { ++total_; }
  uint64_t total() const { return total_; }

 private:
  uint64_t total_ = 0;
};

struct Check {
  Check(const fs::path& where, ScanPath path)
      : directory(where), channels(where), scanner(table, uploads, screen, armedExit, path) {}

  // Only the value is escaped, as it can hold bytes read from the run's files; keys are fixed
  // words or "Log" and a number.
  void Line(std::string_view key, std::string_view value) {
    text.append(key).append(": ").append(EscapeControlBytes(value)).append("\n");
  }

  // What a run would log and tell for failure, with extension the log being read.
  void Fault(const RunFailure& failure, std::string_view extension = {}) {
    std::optional<std::string> missing;
    if (*armedExit == FailureExit::ExcNotFound) missing = MissingRunFilesCause(directory);
    faults.push_back(FailureMessage(*armedExit, extension, configuration.reportPath) + " (" +
                     FailureCause(warnings, missing ? *missing : failure.cause()) + ")");
  }

  fs::path directory;
  ChannelTable channels;
  ProgressScreen screen;  // drawn into its cells only: nothing is shown
  ArmedExit armedExit;
  Warnings warnings;
  ExclusionTable table;  // empty when KESTRA.EXC cannot be read
  ExclusionLines lines{};
  Configuration configuration;
  UploadCount uploads;
  CallScanner scanner;
  // The failures a run would meet in the order it would meet them, if each earlier one were
  // mended: the first is the one it would log.
  std::vector<std::string> faults;
  std::string text;
};

// Joins the entries with single spaces and skips empty ones: "5", "" and "12" give "5 12". A table
// with nothing but empty entries reads "no area".
std::string LeftOut(const ExclusionTable& table) {
  std::string areas;
  for (const std::string& entry : table) {
    if (entry.empty()) continue;
    if (!areas.empty()) areas += ' ';
    areas += entry;
  }
  return areas.empty() ? "no area" : areas;
}

void ReadTheExclusionList(Check& check) {
  try {
    check.table = ReadExclusionList(check.channels, check.screen, check.armedExit, check.warnings,
                                    check.lines);
    check.Line("Left out", LeftOut(check.table));
  } catch (const RunFailure& failed) {
    check.Fault(failed);
  }
}

// False when KESTRA.DAT cannot be read: then neither the report nor a log is known.
bool ReadTheConfiguration(Check& check) {
  try {
    check.configuration =
        ReadConfiguration(check.channels, check.screen, check.armedExit, check.warnings);
    return true;
  } catch (const RunFailure& failed) {
    check.Fault(failed);
    return false;
  }
}

// The report's name on the host, or the failure that creating it would meet before anything is
// written, found by the run's own steps (ChannelTable::CheckReplacement): a drive without a
// host directory, a directory that does not exist or is where the report should be, a name too
// long, a link the run would not follow, a report it may not write, a directory that takes no
// new file.
std::string ReportOnHost(Check& check, std::string_view reportPath,
                         std::vector<std::string>& unfinishedCopies) {
  return check.channels.CheckReplacement(
      kReportChannel, std::string(reportPath) + std::string(kReportExtension), unfinishedCopies);
}

// The report looked for where a run would create it.
void LookForTheReport(Check& check) {
  const Configuration& configuration = check.configuration;
  try {
    RefuseReportOverRunFiles(check.channels, configuration);
    std::vector<std::string> unfinishedCopies;
    check.Line("Report", ReportOnHost(check, configuration.reportPath, unfinishedCopies));
    // Each one a run copies over the report before anything else.
    for (const std::string& copy : unfinishedCopies) {
      check.Line("Unfinished copy", copy + ", which a run copies over the report first");
    }
  } catch (const RunFailure& refused) {
    check.Line("Report",
               configuration.reportPath + std::string(kReportExtension) + " cannot be written");
    check.faults.push_back(
        FailureMessage(FailureExit::ReportNotWritten, {}, configuration.reportPath) + " (" +
        FailureCause(check.warnings, refused.cause()) + ")");
  }
}

// ", calls from 12/23/26 to 12/24/26" of the log scanned last, or ", no call".
std::string CallDates(const LogNotes& log) {
  if (log.firstCall.text().empty()) return ", no call";
  return ", calls from " + std::string(log.firstCall.text()) + " to " +
         std::string(log.lastCall.text());
}

// Opens and scans each log of the run's slot iteration, each one even after one that cannot
// be opened or read. Adds to dates the first and last call's date of each log.
void ScanTheLogs(Check& check, std::vector<std::string>& dates) {
  const auto& slots = check.configuration.logSlots;
  for (size_t slot = 0; slot < slots.size(); ++slot) {
    if (slot > 0 && slots[slot].empty()) return;
    const std::string& extension = slots[slot];
    ArmExit(check.armedExit, FailureExit::LogNotFound);
    const std::string name = std::string(kActivityLogPrefix) + extension;
    const std::string key = "Log " + std::to_string(slot + 1);
    std::string shown = name + " cannot be opened";
    try {
      FieldReader& log = check.channels.OpenForInput(kInputChannel, name);
      std::error_code error;
      const fs::path resolved = ResolveDosName(check.directory, name);
      shown = log.name() + ", " +
              (fs::is_regular_file(resolved, error)
                   ? std::to_string(fs::file_size(resolved, error)) + " bytes"
                   : "not a file on disk, read as it comes");
      const std::string opened = shown;
      shown += ", cannot be read";
      check.scanner.ReadOpenedLog(log, extension);
      check.channels.CloseChannel(kInputChannel);
      const LogNotes& notes = check.scanner.notes().log;
      shown = opened + CallDates(notes);
      if (!notes.firstCall.text().empty()) {
        dates.emplace_back(notes.firstCall.text());
        dates.emplace_back(notes.lastCall.text());
      }
      check.Line(key, shown);
    } catch (const RunFailure& failed) {
      check.Line(key, shown);
      check.Fault(failed, extension);
      try {
        check.channels.CloseAll();
      } catch (const RunFailure&) {
        // Only the log can be open, and nothing of it is lost.
      }
    }
  }
}

// "6 to list, 2 left out: 1 in (Area 9), 1 in (Area 14)".
std::string UploadFigures(const Check& check) {
  const ScanNotes& notes = check.scanner.notes();
  std::string figures = std::to_string(check.uploads.total()) + " to list, ";
  uint64_t leftOut = 0;
  std::string areas;
  for (size_t entry = 0; entry < check.table.size(); ++entry) {
    if (notes.leftOut[entry] == 0) continue;
    leftOut += notes.leftOut[entry];
    areas += (areas.empty() ? ": " : ", ") + std::to_string(notes.leftOut[entry]) + " in " +
             check.table[entry];
  }
  if (leftOut == 0) return figures + "none left out";
  return figures + std::to_string(leftOut) + " left out" + areas;
}

// The report's date beside the logs' call dates (mm/dd/yy): said plainly when none is that day.
std::string ReportDate(const LocalClock& clock, const std::vector<std::string>& callDates) {
  const std::string date = TakeDateStamp(clock());
  std::string told = date + ", the day of the run";
  if (callDates.empty()) return told;
  std::string asLogged = date;
  for (char& c : asLogged) {
    if (c == '-') c = '/';
  }
  for (const std::string& callDate : callDates) {
    if (callDate == asLogged) return told;
  }
  return told + "; no log's first or last call is of that day";
}

}  // namespace

CheckOutcome CheckRun(const fs::path& directory, const LocalClock& clock, ScanPath scanPath) {
  Check check(directory, scanPath);
  ReadTheExclusionList(check);
  if (ReadTheConfiguration(check)) {
    LookForTheReport(check);
    std::vector<std::string> callDates;
    ScanTheLogs(check, callDates);
    check.Line("Uploads", UploadFigures(check));
    check.Line("Report date", ReportDate(clock, callDates));
    WarnAboutLineEnds(check.scanner.notes(), check.warnings);
    WarnAboutAreasNamedOtherwise(check.table, check.lines, check.scanner.notes(), check.warnings);
  }
  try {
    check.channels.CloseAll();
  } catch (const RunFailure&) {
    // Only an input can be open, and nothing of it is lost.
  }
  CheckOutcome outcome;
  outcome.text = check.text + WarningLines(check.warnings);
  for (size_t i = 0; i < check.faults.size(); ++i) {
    outcome.text += i == 0 ? "A run would fail: " : "With that mended, a run would fail: ";
    outcome.text += EscapeControlBytes(check.faults[i]) + "\n";
  }
  if (check.faults.empty()) {
    outcome.text += check.warnings.empty()
                        ? "A run would write the report.\n"
                        : "A run would write the report, with the warnings above.\n";
    outcome.clean = check.warnings.empty();
  }
  return outcome;
}

}  // namespace kestra
