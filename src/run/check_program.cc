// The check: the run's reading phases, with the report and the logs only looked for.
#include "run/check_program.h"

#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/file_names.h"
#include "base/platform.h"
#include "base/run_failure.h"
#include "config/configuration.h"
#include "config/exclusion_list.h"
#include "config/warnings.h"
#include "console/progress_screen.h"
#include "report/error_log.h"
#include "report/report_clash.h"
#include "run/outcome_lines.h"
#include "textio/channel_table.h"
#include "textio/dos_name.h"

namespace kestra {

namespace {

namespace fs = std::filesystem;

struct Check {
  explicit Check(const fs::path& where) : directory(where), channels(where) {}

  void Line(std::string_view key, std::string_view value) {
    text.append(key).append(": ").append(EscapeControlBytes(value)).append("\n");
  }

  fs::path directory;
  ChannelTable channels;
  ProgressScreen screen;  // drawn into its cells only: nothing is shown
  ArmedExit armedExit;
  Warnings warnings;
  std::string text;
};

std::string LeftOut(const ExclusionTable& table) {
  std::string areas;
  for (const std::string& entry : table) {
    if (entry.empty()) continue;
    if (!areas.empty()) areas += ' ';
    areas += entry;
  }
  return areas.empty() ? "no area" : areas;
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

// Opens each log of the run's slot iteration and closes it again, as far as the first that
// cannot be opened.
void LookForLogs(Check& check, const Configuration& configuration, std::string& extension) {
  const auto& slots = configuration.logSlots;
  for (size_t slot = 0; slot < slots.size(); ++slot) {
    if (slot > 0 && slots[slot].empty()) return;
    extension = slots[slot];
    ArmExit(check.armedExit, FailureExit::LogNotFound);
    const std::string name = std::string(kActivityLogPrefix) + extension;
    const std::string key = "Log " + std::to_string(slot + 1);
    try {
      FieldReader& log = check.channels.OpenForInput(kInputChannel, name);
      std::error_code error;
      const fs::path resolved = ResolveDosName(check.directory, name);
      const std::string size = fs::is_regular_file(resolved, error)
                                   ? std::to_string(fs::file_size(resolved, error)) + " bytes"
                                   : "not a file on disk, read as it comes";
      check.Line(key, log.name() + ", " + size);
      check.channels.CloseChannel(kInputChannel);
    } catch (const RunFailure&) {
      check.Line(key, name + " cannot be opened");
      throw;
    }
  }
}

}  // namespace

CheckOutcome CheckRun(const fs::path& directory) {
  Check check(directory);
  std::optional<std::string> failure;
  Configuration configuration;
  std::string extension;
  try {
    const ExclusionTable table =
        ReadExclusionList(check.channels, check.screen, check.armedExit, check.warnings);
    check.Line("Left out", LeftOut(table));
    configuration =
        ReadConfiguration(check.channels, check.screen, check.armedExit, check.warnings);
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
      failure = FailureMessage(FailureExit::ReportNotWritten, extension, configuration.reportPath) +
                " (" + FailureCause(check.warnings, refused.cause()) + ")";
    }
    if (!failure) LookForLogs(check, configuration, extension);
  } catch (const RunFailure& failed) {
    failure = FailureMessage(*check.armedExit, extension, configuration.reportPath) + " (" +
              FailureCause(check.warnings, failed.cause()) + ")";
  }
  try {
    check.channels.CloseAll();
  } catch (const RunFailure&) {
    // Only an input can be open, and nothing of it is lost.
  }
  CheckOutcome outcome;
  outcome.text = check.text + WarningLines(check.warnings);
  if (failure) {
    outcome.text += "A run would fail: " + EscapeControlBytes(*failure) + "\n";
  } else {
    outcome.text += check.warnings.empty()
                        ? "A run would write the report.\n"
                        : "A run would write the report, with the warnings above.\n";
    outcome.clean = check.warnings.empty();
  }
  return outcome;
}

}  // namespace kestra
