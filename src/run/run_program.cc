// The run's fixed order of phases, and where a failure leaves it.
#include <string>

#include "config/configuration.h"
#include "config/exclusion_list.h"
#include "logs/activity_log.h"
#include "report/failure_exit.h"
#include "report/report_writer.h"
#include "run/run.h"
#include "run/run_failure.h"
#include "run/stamps.h"
#include "run/stop_signal.h"

namespace kestra {

namespace {

// Scans slot 1, then each following slot up to the first empty one or slot 25.
void ScanLogs(Run& run) {
  RunState& state = run.state;
  for (;;) {
    ScanActivityLog(run);
    if (state.currentSlot == kSlotCount) return;
    const std::string& next = state.logSlots[static_cast<size_t>(state.currentSlot)];
    if (next.empty()) return;
    ++state.currentSlot;
    state.currentExtension = next;
  }
}

}  // namespace

RunOutcome RunProgram(RunContext& context) {
  Run run(context);
  RunState& state = run.state;
  bool reportFinished = false;
  try {
    run.screen.ClearConsole(11, 0);
    state.uploadsWritten = 0;
    state.clockStamp = TakeClockStamp(context.clock());
    run.screen.PaintScreen();
    run.screen.ShowPhaseLabel(ScreenPhase::ExclusionPhase);
    ReadExclusionList(run);
    ReadConfiguration(run);
    state.currentSlot = 1;
    state.currentExtension = state.logSlots[0];
    BeginReport(run);
    ScanLogs(run);
    FinishReport(run);
    reportFinished = true;
    run.screen.ShowClosingScreen();
    run.screen.ClearConsole(7, 0);
  } catch (const RunFailure& failure) {
    // Creating, writing or closing the report has an exit of its own, whatever is armed.
    const bool reportFailed = failure.channel() == kReportChannel;
    if (reportFailed || state.armedExit) {
      TakeExit(run, reportFailed ? FailureExit::ReportNotWritten : *state.armedExit);
    }
  } catch (const RunStopped& stopped) {
    // A stop during the closing window leaves a complete report: nothing to log.
    if (reportFinished) {
      run.screen.ClearConsole(7, 0);
    } else {
      TakeStopExit(run, stopped.signal);
    }
    return RunOutcome{stopped.signal, run.diagnostic};
  }
  return RunOutcome{0, run.diagnostic};
}

}  // namespace kestra
