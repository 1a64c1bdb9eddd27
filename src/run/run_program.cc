// The run's fixed order of phases, and the one place where a failure's exit is decided and
// taken.
#include "run/run_program.h"

#include <optional>
#include <string>

#include "base/file_names.h"
#include "base/run_failure.h"
#include "base/stamps.h"
#include "base/stop_signal.h"
#include "base/text_colour.h"
#include "config/configuration.h"
#include "config/exclusion_list.h"
#include "console/progress_screen.h"
#include "logs/activity_log.h"
#include "report/error_log.h"
#include "report/report_clash.h"
#include "report/report_writer.h"
#include "run/log_warnings.h"
#include "run/missing_run_files.h"
#include "run/outcome_lines.h"
#include "run/run_state.h"
#include "textio/channel_table.h"
#include "textio/dos_name.h"

namespace kestra {

namespace {

// The colours the console is left in, by a finished run and by every exit.
constexpr int kLeftForeground = pc::kLightGrey;
constexpr int kLeftBackground = pc::kBlack;

struct Run {
  explicit Run(RunContext& runContext)
      : context(runContext),
        screen(runContext.screen),
        channels(runContext.directory),
        report(channels, runContext.screen),
        scanner(state.exclusionTable, report, runContext.screen, state.armedExit,
                runContext.scanPath) {
    channels.WatchWaits(
        [this](FileWait wait) { screen.DrawBeforeWait(wait == FileWait::Waiting); });
  }

  RunContext& context;
  ProgressScreen& screen;
  RunState state;
  ChannelTable channels;
  ReportWriter report;
  CallScanner scanner;
  RunOutcome outcome;
};

// Scans slot 1, then each following slot up to the first empty one or slot 25.
void ScanLogs(Run& run) {
  RunState& state = run.state;
  const auto& slots = state.configuration.logSlots;
  for (;;) {
    run.scanner.ReadActivityLog(run.channels, state.currentExtension);
    if (state.currentSlot == kSlotCount) return;
    const std::string& next = slots[static_cast<size_t>(state.currentSlot)];
    if (next.empty()) return;
    ++state.currentSlot;
    state.currentExtension = next;
  }
}

// A failed or stopped run leaves the earlier report as it was: the new one is dropped. A report
// written in place (a pipe, a device) is written out and closed instead, and one that cannot be
// is what gets logged: its failure is returned.
std::optional<RunFailure> DropReport(Run& run) {
  try {
    run.channels.AbandonChannel(kReportChannel);
    return std::nullopt;
  } catch (const RunFailure& failure) {
    return failure;
  }
}

void CloseEverything(Run& run) {
  try {
    run.channels.CloseAll();
  } catch (const RunFailure&) {
    // Only the input can be left here, and nothing of it is lost.
  }
}

// Ends a failed or stopped run: the files closed, the entry appended to KESTRA.ERR (a failure
// there is left in the outcome's diagnostic), the console cleared. The message goes into the
// outcome too, for standard error.
void EndWithEntry(Run& run, const std::string& message) {
  CloseEverything(run);
  run.outcome.message = message;
  try {
    AppendErrorLogEntry(run.channels, run.context.clock, run.state.clockStamp, message);
  } catch (const RunFailure& failure) {
    run.outcome.diagnostic = std::string("kestra: cannot write the error log: ") + failure.what();
  }
  run.screen.ClearConsole(kLeftForeground, kLeftBackground);
}

// A report written in place that cannot be closed whole turns any exit into ReportNotWritten,
// and its failure becomes the cause.
// A run in a directory without the BBS's files is told where it ran.
void TakeExit(Run& run, FailureExit exit, const RunFailure& failure) {
  run.outcome.failed = true;
  std::optional<std::string> missing;
  if (exit == FailureExit::ExcNotFound) missing = MissingRunFilesCause(run.context.directory);
  run.outcome.cause = FailureCause(run.outcome.warnings, missing ? *missing : failure.cause());
  if (const std::optional<RunFailure> reportFailure = DropReport(run)) {
    exit = FailureExit::ReportNotWritten;
    run.outcome.cause = reportFailure->cause();
  }
  const RunState& state = run.state;
  EndWithEntry(run, FailureMessage(exit, state.currentExtension, state.configuration.reportPath));
}

void TakeStopExit(Run& run, int signal) {
  run.outcome.stopSignal = signal;
  DropReport(run);
  EndWithEntry(run, StopMessage(signal));
}

// The finished report's name on the host, found again now that it exists.
std::string FinishedReportName(const Run& run) {
  std::string name = run.state.configuration.reportPath + std::string(kReportExtension);
  try {
    return HostFileName(ResolveDosName(run.context.directory, name));
  } catch (const UnmappedDrive&) {
    return name;  // not met: the same mapping opened the report
  }
}

}  // namespace

RunOutcome RunProgram(RunContext& context) {
  Run run(context);
  RunState& state = run.state;
  bool logsRead = false;
  try {
    run.screen.ClearConsole(pc::kLightCyan, pc::kBlack);
    state.clockStamp = TakeClockStamp(context.clock());
    run.screen.PaintScreen();
    run.screen.ShowPhaseLabel(ScreenPhase::ExclusionPhase);
    Warnings& warnings = run.outcome.warnings;
    state.exclusionTable = ReadExclusionList(run.channels, run.screen, state.armedExit, warnings,
                                             state.exclusionLines);
    state.configuration = ReadConfiguration(run.channels, run.screen, state.armedExit, warnings);
    state.currentSlot = 1;
    state.currentExtension = state.configuration.logSlots[0];
    RefuseReportOverRunFiles(run.channels, state.configuration);
    run.report.BeginReport(state.configuration.reportPath, context.clock);
    ScanLogs(run);
    logsRead = true;
    WarnAboutLineEnds(run.scanner.notes(), warnings);
    WarnAboutAreasNamedOtherwise(state.exclusionTable, state.exclusionLines, run.scanner.notes(),
                                 warnings);
    run.report.FinishReport(state.clockStamp);
    run.outcome.finished = true;
    run.outcome.uploadTotal = run.report.uploadTotal();
    run.outcome.reportName = FinishedReportName(run);
    run.screen.ShowClosingScreen();
    run.screen.ClearConsole(kLeftForeground, kLeftBackground);
  } catch (const RunFailure& failure) {
    // A log with Unix line ends explains a scan that failed on it.
    if (!logsRead) WarnAboutLineEnds(run.scanner.notes(), run.outcome.warnings);
    // A stop signal that interrupted a file operation (an open waiting on a pipe) is the stop.
    if (stopSignal != 0) {
      TakeStopExit(run, stopSignal);
      return run.outcome;
    }
    // Creating, writing or closing the report has an exit of its own, whatever is armed.
    const bool reportFailed = failure.channel() == kReportChannel;
    if (reportFailed || state.armedExit) {
      TakeExit(run, reportFailed ? FailureExit::ReportNotWritten : *state.armedExit, failure);
    } else {
      // No phase has armed an exit before the first file is opened: nothing to log.
      run.outcome.failed = true;
      run.outcome.cause = failure.cause();
      CloseEverything(run);
      run.screen.ClearConsole(kLeftForeground, kLeftBackground);
    }
  } catch (const RunStopped& stopped) {
    // A stop during the closing window ends the pause: the report is in place and the run has
    // finished, with nothing to log.
    if (run.outcome.finished) {
      run.screen.ClearConsole(kLeftForeground, kLeftBackground);
    } else {
      TakeStopExit(run, stopped.signal);
    }
  }
  return run.outcome;
}

}  // namespace kestra
