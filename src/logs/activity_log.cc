// The call scanner.
#include "logs/activity_log.h"

#include <string>

#include "logs/call_header.h"
#include "logs/upload_line.h"
#include "run/run.h"
#include "run/stop_signal.h"

namespace kestra {

namespace {

enum class ScanState { SeekingHeader, InCall };

}  // namespace

void ScanActivityLog(Run& run) {
  RunState& state = run.state;
  ProgressScreen& screen = run.screen;
  ArmExit(state, FailureExit::LogNotFound);
  std::string name(kActivityLogPrefix);
  name += state.currentExtension;
  FieldReader& log = run.channels.OpenForInput(kInputChannel, name);
  screen.ShowPhaseLabel(ScreenPhase::LogPhase, state.currentExtension);

  ScanState scan = ScanState::SeekingHeader;
  do {
    ThrowIfStopped();
    const std::string_view line = log.ReadLine();
    state.currentLine = line;
    if (scan == ScanState::SeekingHeader) {
      screen.TickSpinner(ScreenPhase::LogPhase);
      if (IsCallHeader(line)) {
        const CallerNames names = CutCallerNames(line);
        state.callerFullName = names.fullName;
        state.callerFirstName = names.firstName;
        scan = ScanState::InCall;
      }
    } else if (IsCallTerminator(line)) {
      state.callerFullName.clear();
      state.entryFileName.clear();
      state.heldFileName.clear();
      scan = ScanState::SeekingHeader;
    } else {
      state.entryFileName.clear();
      ArmExit(state, FailureExit::Quiet);
      if (ExamineActivityLine(run, line) == LineVerdict::AreaExcluded) {
        scan = ScanState::SeekingHeader;
      }
    }
  } while (!log.AtEnd());

  state.currentLine = {};
  screen.MarkPhaseDone(ScreenPhase::LogPhase);
  run.channels.CloseChannel(kInputChannel);
}

}  // namespace kestra
