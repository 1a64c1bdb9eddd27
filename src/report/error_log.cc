// The failure messages and the error log.
#include "report/error_log.h"

#include "base/file_names.h"
#include "base/platform.h"
#include "base/stamps.h"
#include "textio/channel_table.h"

namespace kestra {

namespace {

constexpr std::string_view kRuleLine =
    "-------------------------------------------------------------------------------";
constexpr std::string_view kLogNotFoundLead = "KESTRA could not find ACTIVITY.";
constexpr std::string_view kLogUnreadableLead = "KESTRA could not read ACTIVITY.";
constexpr std::string_view kReportNotWrittenLead = "KESTRA could not write ";
constexpr std::string_view kStoppedLead = "KESTRA was stopped by ";

// Any number other than the interrupt and hang-up signals reads as SIGTERM, so the stop message
// ends in a name whatever signal is passed.
std::string_view SignalName(int signal) {
  switch (signal) {
    case platform::kStopInterrupt:
      return "SIGINT";
    case platform::kStopHangUp:
      return "SIGHUP";
    default:
      return "SIGTERM";
  }
}

}  // namespace

std::string FailureMessage(FailureExit exit, std::string_view extension,
                           std::string_view reportPath) {
  // The switch has no default: each named exit returns its own text, and a value outside the enum
  // falls through to the empty string at the end.
  switch (exit) {
    case FailureExit::ExcNotFound:
      return "KESTRA.EXC not found";
    case FailureExit::DatNotFound:
      return "KESTRA.DAT not found";
    case FailureExit::DatMissingPath:
      return "KESTRA.DAT is missing [path][filename]";
    case FailureExit::DatMissingExtensions:
      return "KESTRA.DAT is missing ACTIVITY log extension(s)";
    case FailureExit::LogNotFound:
      // Only the extension is added, since the lead already ends in "ACTIVITY.": "001" gives
      // "KESTRA could not find ACTIVITY.001", and an empty extension leaves the name ending at the
      // dot.
      return std::string(kLogNotFoundLead) + std::string(extension);
    case FailureExit::Quiet:
      return std::string(kLogUnreadableLead) + std::string(extension);
    case FailureExit::ReportNotWritten:
      return std::string(kReportNotWrittenLead) + std::string(reportPath) +
             std::string(kReportExtension);
  }
  return {};
}

std::string StopMessage(int signal) {
  return std::string(kStoppedLead) + std::string(SignalName(signal));
}

void AppendErrorLogEntry(ChannelTable& channels, const LocalClock& clock,
                         std::string_view clockStamp, std::string_view message) {
  LineWriter& log = channels.OpenForAppend(kErrorLogChannel, kErrorLogName);
  // The date is read here but the time is the stamp passed in, so an entry written just after
  // midnight can pair the new date with a time from before it. NextZone pads each stamp to a
  // 14-column zone: "12-24-26" gets six spaces and "11:59pm" seven, so the messages line up from
  // entry to entry.
  log.PrintText(TakeDateStamp(clock()), ItemEnd::NextZone);
  log.PrintText(clockStamp, ItemEnd::NextZone);
  log.PrintText(message, ItemEnd::LineEnd);
  log.PrintText(kRuleLine, ItemEnd::LineEnd);
  channels.CloseChannel(kErrorLogChannel);
}

}  // namespace kestra
