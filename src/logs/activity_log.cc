// The call scanner.
#include "logs/activity_log.h"

#include <string>

#include "base/file_names.h"
#include "base/stop_signal.h"
#include "console/progress_screen.h"
#include "logs/call_header.h"
#include "logs/upload_entry.h"
#include "logs/upload_line.h"
#include "textio/channel_table.h"

namespace kestra {

namespace {

enum class ScanState { SeekingHeader, InCall };

}  // namespace

CallScanner::CallScanner(const ExclusionTable& exclusions, UploadSink& sink, ProgressScreen& screen,
                         ArmedExit& armedExit)
    : exclusions_(exclusions), sink_(sink), screen_(screen), armedExit_(armedExit) {}

void CallScanner::ScanActivityLog(FieldReader& log) {
  ScanState scan = ScanState::SeekingHeader;
  do {
    ThrowIfStopped();
    const std::string_view line = log.ReadLine();
    if (scan == ScanState::SeekingHeader) {
      screen_.TickSpinner(ScreenPhase::LogPhase);
      if (IsCallHeader(line)) {
        const CallerNames names = CutCallerNames(line);
        callerFullName_ = names.fullName;
        callerFirstName_ = names.firstName;
        scan = ScanState::InCall;
      }
    } else if (IsCallTerminator(line)) {
      callerFullName_.clear();
      heldFileName_.clear();
      scan = ScanState::SeekingHeader;
    } else {
      ArmExit(armedExit_, FailureExit::Quiet);
      switch (ExamineActivityLine(line, exclusions_, heldFileName_)) {
        case LineVerdict::Recorded:
          sink_.TakeUpload(UploadEntry{heldFileName_, callerFullName_, callerFirstName_});
          break;
        case LineVerdict::AreaExcluded:
          scan = ScanState::SeekingHeader;
          break;
        case LineVerdict::NotAnUpload:
          break;
      }
    }
  } while (!log.AtEnd());
}

void CallScanner::ReadActivityLog(ChannelTable& channels, std::string_view extension) {
  ArmExit(armedExit_, FailureExit::LogNotFound);
  std::string name(kActivityLogPrefix);
  name += extension;
  FieldReader& log = channels.OpenForInput(kInputChannel, name);
  screen_.ShowPhaseLabel(ScreenPhase::LogPhase, extension);
  ScanActivityLog(log);
  screen_.MarkPhaseDone(ScreenPhase::LogPhase);
  channels.CloseChannel(kInputChannel);
}

}  // namespace kestra
