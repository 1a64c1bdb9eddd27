// The failure exits and the error log.
#include "report/failure_exit.h"

#include <string>

#include "base/platform.h"
#include "report/report_writer.h"
#include "run/run.h"
#include "run/run_failure.h"
#include "run/stamps.h"

namespace kestra {

namespace {

constexpr std::string_view kErrorLogName = "KESTRA.ERR";
constexpr std::string_view kRuleLine =
    "-------------------------------------------------------------------------------";
constexpr std::string_view kLogNotFoundLead = "KESTRA could not find ACTIVITY.";
constexpr std::string_view kLogUnreadableLead = "KESTRA could not read ACTIVITY.";
constexpr std::string_view kReportNotWrittenLead = "KESTRA could not write ";
constexpr std::string_view kStoppedLead = "KESTRA was stopped by ";

// Both stop exits and their log entries rely on this naming something for any number, which is why
// SIGTERM is the default and not a case of its own.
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

// Appends the error line and the rule line; a failure here goes to standard error only.
void AppendErrorLogEntry(Run& run, std::string_view message) {
  // A RunFailure from any step, the close included, ends up in run.diagnostic and is not passed
  // on. The callers can therefore go on to clear the console even when KESTRA.ERR cannot be
  // written.
  try {
    LineWriter& log = run.channels.OpenForAppend(kErrorLogChannel, kErrorLogName);
    log.PrintText(TakeDateStamp(run.context.clock()), ItemEnd::NextZone);
    log.PrintText(run.state.clockStamp, ItemEnd::NextZone);
    log.PrintText(message, ItemEnd::LineEnd);
    log.PrintText(kRuleLine, ItemEnd::LineEnd);
    run.channels.CloseChannel(kErrorLogChannel);
  } catch (const RunFailure& failure) {
    run.diagnostic = std::string("kestra: cannot write the error log: ") + failure.what();
  }
}

// Closes the report first, so that a report that cannot be written out is what gets logged.
bool ReportClosedWhole(Run& run) {
  // The failure is turned into a result because the two exits treat it differently: TakeExit
  // changes its message for it, TakeStopExit ignores it.
  try {
    run.channels.CloseChannel(kReportChannel);
    return true;
  } catch (const RunFailure&) {
    return false;
  }
}

void CloseEverything(Run& run) {
  // Runs after the report channel has been dealt with, so a failure caught here can't be one that
  // should have changed the logged message.
  try {
    run.channels.CloseAll();
  } catch (const RunFailure&) {
    // Only the input can be left here, and nothing of it is lost.
  }
}

}  // namespace

std::string FailureMessage(FailureExit exit, std::string_view extension,
                           std::string_view reportPath) {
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
      return std::string(kLogNotFoundLead) + std::string(extension);
    case FailureExit::Quiet:
      return std::string(kLogUnreadableLead) + std::string(extension);
    case FailureExit::ReportNotWritten:
      return std::string(kReportNotWrittenLead) + std::string(reportPath) +
             std::string(kReportExtension);
  }
  return {};
}

void TakeExit(Run& run, FailureExit exit) {
  // This has to come before the message is built, because it can replace the exit. A run that
  // failed with LogNotFound and whose report then can't be closed logs "KESTRA could not write"
  // with the report's path, and the missing log is not mentioned.
  if (!ReportClosedWhole(run)) exit = FailureExit::ReportNotWritten;
  // The other channels are closed before the error log is opened, so a failure while logging
  // leaves none of them waiting to be closed.
  CloseEverything(run);
  AppendErrorLogEntry(run, FailureMessage(exit, run.state.currentExtension, run.state.reportPath));
  run.screen.ClearConsole(7, 0);
}

void TakeStopExit(Run& run, int signal) {
  // The result is dropped on purpose: the entry names the signal even when the report could not be
  // closed whole.
  ReportClosedWhole(run);
  CloseEverything(run);
  AppendErrorLogEntry(run, std::string(kStoppedLead) + std::string(SignalName(signal)));
  run.screen.ClearConsole(7, 0);
}

}  // namespace kestra
