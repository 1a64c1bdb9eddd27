// The call scanner.
#include "logs/activity_log.h"

#include <string>

#include "logs/call_header.h"
#include "logs/candidate_walk.h"
#include "logs/line_classifier.h"
#include "logs/upload_line.h"
#include "run/run.h"
#include "run/stop_signal.h"

namespace kestra {

namespace {

ClassifierPath ClassifierFor(ScanPath path) {
  switch (path) {
    case ScanPath::Avx2:
      return ClassifierPath::Avx2;
    case ScanPath::Avx512:
      return ClassifierPath::Avx512;
    case ScanPath::LineByLine:
    case ScanPath::Portable:
      break;
  }
  return ClassifierPath::Portable;
}

// Without a vector unit the portable classifier, a byte at a time, is slower than reading line
// by line: it is there for other processors and for the tests.
ScanPath BestScanPath() {
  switch (BestClassifierPath()) {
    case ClassifierPath::Avx512:
      return ScanPath::Avx512;
    case ClassifierPath::Avx2:
      return ScanPath::Avx2;
    case ClassifierPath::Portable:
      break;
  }
  return ScanPath::LineByLine;
}

ScanPath& ChosenScanPath() {
  static ScanPath path = BestScanPath();
  return path;
}

// One line read in the state inCall (SeekingHeader when false), examined exactly as the scan
// examines every line; answers the state after it.
bool ScanLine(Run& run, std::string_view line, bool inCall) {
  RunState& state = run.state;
  state.currentLine = line;
  if (!inCall) {
    run.screen.TickSpinner(ScreenPhase::LogPhase);
    if (!IsCallHeader(line)) return false;
    const CallerNames names = CutCallerNames(line);
    state.callerFullName = names.fullName;
    state.callerFirstName = names.firstName;
    return true;
  }
  if (IsCallTerminator(line)) {
    state.callerFullName.clear();
    state.entryFileName.clear();
    state.heldFileName.clear();
    return false;
  }
  state.entryFileName.clear();
  ArmExit(state, FailureExit::Quiet);
  return ExamineActivityLine(run, line) != LineVerdict::AreaExcluded;
}

// The walk's lines, examined by ScanLine; the lines it passes over do what ScanLine would do
// with them: a spinner step each while seeking, the entry's file name cleared and Quiet armed
// in a call.
class ScanVisitor final : public CandidateVisitor {
 public:
  explicit ScanVisitor(Run& run) : run_(run) {}

  void Pass(uint64_t seekingLines, uint64_t callLines) override {
    if (seekingLines != 0) run_.screen.TickSpinner(ScreenPhase::LogPhase, seekingLines);
    if (callLines != 0) {
      run_.state.entryFileName.clear();
      ArmExit(run_.state, FailureExit::Quiet);
    }
  }

  bool Examine(std::string_view line, bool inCall) override {
    ThrowIfStopped();
    return ScanLine(run_, line, inCall);
  }

 private:
  Run& run_;
};

void ScanLineByLine(Run& run, FieldReader& log) {
  bool inCall = false;
  do {
    ThrowIfStopped();
    inCall = ScanLine(run, log.ReadLine(), inCall);
  } while (!log.AtEnd());
}

// The lines the reader holds in place are walked; the others (the first of a buffer, one across
// its end, one with a NUL, an LF or a Ctrl-Z, a very long one) are read by the byte rules and
// examined one by one. Either way every line is examined once, in order, as by ScanLineByLine.
void ScanByCandidates(Run& run, FieldReader& log, ClassifierPath path) {
  ScanVisitor visitor(run);
  bool inCall = false;
  for (;;) {
    ThrowIfStopped();
    const std::string_view buffered = log.BufferedBytes();
    const size_t walked =
        WalkCandidateLines(buffered.data(), buffered.size(), inCall, visitor, path);
    if (walked > 0) {
      log.SkipBuffered(walked);
      if (log.AtEnd()) return;
    }
    inCall = ScanLine(run, log.ReadOddLine(), inCall);
    if (log.AtEnd()) return;
  }
}

}  // namespace

bool ScanPathAvailable(ScanPath path) {
  return path == ScanPath::LineByLine || ClassifierPathAvailable(ClassifierFor(path));
}

void UseScanPath(ScanPath path) { ChosenScanPath() = path; }

void ScanActivityLog(Run& run) {
  RunState& state = run.state;
  ArmExit(state, FailureExit::LogNotFound);
  std::string name(kActivityLogPrefix);
  name += state.currentExtension;
  FieldReader& log = run.channels.OpenForInput(kInputChannel, name);
  run.screen.ShowPhaseLabel(ScreenPhase::LogPhase, state.currentExtension);

  const ScanPath path = ChosenScanPath();
  if (path == ScanPath::LineByLine) {
    ScanLineByLine(run, log);
  } else {
    ScanByCandidates(run, log, ClassifierFor(path));
  }

  state.currentLine = {};
  run.screen.MarkPhaseDone(ScreenPhase::LogPhase);
  run.channels.CloseChannel(kInputChannel);
}

}  // namespace kestra
