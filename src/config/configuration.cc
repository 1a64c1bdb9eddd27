// Reading the configuration file.
#include "config/configuration.h"

#include <algorithm>
#include <cctype>
#include <span>
#include <string>
#include <vector>

#include "base/file_names.h"
#include "base/run_failure.h"
#include "console/progress_screen.h"
#include "textio/channel_table.h"

namespace kestra {

namespace {

void Warn(Warnings& warnings, int line, std::string text) {
  warnings.push_back(Warning{std::string(kConfigurationFileName), line, std::move(text)});
}

// Keeps the path exactly as typed, blanks included, so the quotes show where they stand: "NEWUP "
// becomes 'NEWUP .BBS'. The 2 added to the reserved size is for the quotes.
std::string ReportName(std::string_view reportPath) {
  std::string name;
  name.reserve(reportPath.size() + kReportExtension.size() + 2);
  name.append(1, '\'').append(reportPath).append(kReportExtension).append(1, '\'');
  return name;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Line 1 ending in blanks, or in the extension kestra adds itself (in any case).
void WarnAboutReportPath(std::string_view reportPath, Warnings& warnings) {
  // Counts back from the end. The size test comes first, so a path of nothing but blanks stops the
  // loop with an empty name left over.
  size_t blanks = 0;
  while (blanks < reportPath.size() && IsBlank(reportPath[reportPath.size() - 1 - blanks])) {
    ++blanks;
  }
  if (blanks > 0) {
    Warn(warnings, 1,
         std::string(blanks == 1 ? "the report name ends in a blank"
                                 : "the report name ends in blanks") +
             ", so the report is written to " + ReportName(reportPath));
  }
  // The extension is looked for in front of the trailing blanks, so "NEWUP.bbs \t" gets both
  // warnings, each quoting the full path as it will be used.
  const std::string_view name = reportPath.substr(0, reportPath.size() - blanks);
  const std::string_view extension = kReportExtension;
  // The length test must come first, or the iterator arithmetic would start before the name. Only
  // the name's characters are raised to upper case, so kReportExtension has to be in upper case to
  // match; the cast keeps bytes above 127 valid for toupper.
  if (name.size() >= extension.size() &&
      std::equal(extension.begin(), extension.end(),
                 name.end() - static_cast<ptrdiff_t>(extension.size()),
                 [](char a, char b) { return a == std::toupper(static_cast<unsigned char>(b)); })) {
    Warn(warnings, 1,
         "the report name ends in '" + std::string(name.substr(name.size() - extension.size())) +
             "', which kestra adds itself, so the report is written to " + ReportName(reportPath));
  }
}

// Empty extensions are dropped, so an empty result means that no log is lost and no warning is
// due.
std::vector<std::string> LogNames(std::span<const std::string> extensions) {
  std::vector<std::string> names;
  for (const std::string& extension : extensions) {
    if (!extension.empty()) names.push_back(std::string(kActivityLogPrefix) + extension);
  }
  return names;
}

// An empty slot 1 is looked for as "ACTIVITY."; the first empty slot after it ends the list of
// logs, and so does the 25th.
void WarnAboutSlots(const Configuration& configuration,
                    const std::array<FieldSpot, kSlotCount>& spots, int read,
                    const std::vector<std::string>& beyond, int beyondLine, Warnings& warnings) {
  const auto& slots = configuration.logSlots;
  // Names the logs in the slots from index "from" up to the last one read. It needs from <= read,
  // which holds because at least one slot has been read and i + 1 never passes read.
  const auto filled = [&](int from) {
    return LogNames(
        std::span(slots).subspan(static_cast<size_t>(from), static_cast<size_t>(read - from)));
  };
  if (slots[0].empty() && !filled(1).empty()) {
    Warn(warnings, spots[0].line,
         std::string(EmptyFieldName(spots[0])) + ", so the first log looked for is '" +
             std::string(kActivityLogPrefix) + "', with no extension");
  }
  // Starts at index 1, since an empty slot 1 does not end the list. For "1,,3" the slot at index 1
  // is empty, read is 3, and filled(2) gives ACTIVITY.3 as the log that is never read.
  for (int i = 1; i < read; ++i) {
    if (!slots[static_cast<size_t>(i)].empty()) continue;
    std::vector<std::string> unread = filled(i + 1);
    unread.insert(unread.end(), beyond.begin(), beyond.end());
    const FieldSpot& spot = spots[static_cast<size_t>(i)];
    if (!unread.empty()) {
      Warn(warnings, spot.line,
           std::string(EmptyFieldName(spot)) + ", so the list of logs ends here and " +
               Listed("", "", unread) + " " + std::string(WhereAfter(spot)) +
               (unread.size() == 1 ? " is" : " are") + " never read");
    }
    // Returns even when nothing was lost, so empty lines at the end stay silent. The extensions
    // past the 25th are already among the unread ones here and must not be warned about twice.
    return;
  }
  if (!beyond.empty()) {
    Warn(warnings, beyondLine,
         "more than 25 log extensions, so the list of logs ends at 25 and " +
             Listed("", "", beyond) + " from here on " + (beyond.size() == 1 ? "is" : "are") +
             " never read");
  }
}

}  // namespace

Configuration ReadConfiguration(ChannelTable& channels, ProgressScreen& screen,
                                ArmedExit& armedExit, Warnings& warnings) {
  Configuration configuration;
  // Each ArmExit comes before the steps whose failure it stands for, because a RunFailure leaves
  // the caller with whichever exit was armed last.
  ArmExit(armedExit, FailureExit::DatNotFound);
  FieldReader& file = channels.OpenForInput(kInputChannel, kConfigurationFileName);
  file.AcceptEditorLineEnds();
  screen.ShowPhaseLabel(ScreenPhase::ConfigurationPhase);
  screen.TickSpinner(ScreenPhase::ConfigurationPhase);

  ArmExit(armedExit, FailureExit::DatMissingPath);
  // Marks where this file's warnings begin, so that WarnIfUtf16 can put its own ahead of them.
  const size_t firstWarning = warnings.size();
  configuration.reportPath = file.ReadLine();
  // Only the very first character counts: " 0UP" is accepted. An empty path is accepted too, and
  // has to be tested before front().
  if (!configuration.reportPath.empty() && configuration.reportPath.front() == '0') {
    throw RunFailure(kInputChannel, file.name(), "the report path on line 1 begins with 0");
  }
  WarnAboutReportPath(configuration.reportPath, warnings);

  ArmExit(armedExit, FailureExit::DatMissingExtensions);
  SpottedFields fields(file, true);
  std::array<FieldSpot, kSlotCount> spots;
  int read = 0;
  // The end of the file is tested after the field is stored, so the last extension is kept, while
  // a file with no extension fails in the first Read.
  for (std::string& slot : configuration.logSlots) {
    screen.TickSpinner(ScreenPhase::ConfigurationPhase);
    slot = fields.Read();
    spots[static_cast<size_t>(read++)] = fields.spot();
    if (file.AtEnd()) break;
  }
  std::vector<std::string> beyond;
  int beyondLine = 0;
  // Reads on only when all 25 slots were read, and only for the warning. ReadRest swallows a read
  // failure, so blanks after the 25th extension do not fail the run as they would after an earlier
  // one.
  if (read == kSlotCount) beyond = LogNames(fields.ReadRest(kSlotCount, true, false, beyondLine));
  WarnAboutSlots(configuration, spots, read, beyond, beyondLine, warnings);
  WarnIfUtf16(file, kConfigurationFileName, firstWarning, warnings);
  screen.MarkPhaseDone(ScreenPhase::ConfigurationPhase);
  channels.CloseChannel(kInputChannel);
  return configuration;
}

}  // namespace kestra
