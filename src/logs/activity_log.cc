// The call scanner.
#include "logs/activity_log.h"

#include <array>
#include <cassert>
#include <memory>
#include <string>

#include "base/file_names.h"
#include "base/stop_signal.h"
#include "console/progress_screen.h"
#include "logs/call_header.h"
#include "logs/candidate_walk.h"
#include "logs/classified_log.h"
#include "logs/line_classifier.h"
#include "logs/scan_kernels.h"
#include "logs/upload_entry.h"
#include "logs/upload_line.h"
#include "textio/channel_table.h"

namespace kestra {

// The walk's lines are read in place, with the reader's look-ahead readable after them.
static_assert(kHeaderTestReach <= kBufferedLookAhead);

// The walk's lines, examined as ScanLine examines them; the lines it passes over do what
// ScanLine would do with them: a spinner step each while seeking, Quiet armed in a call.
// The spinner steps are gathered and taken in one call before an upload line goes to the sink
// (whose report phase turns its own spinner), before a stop and at the end of the walk, so the
// screen goes through the same states at its draws as with one call per line.
// A final class with its calls inline, walked without a virtual call.
class CallScanner::Visitor final {
 public:
  explicit Visitor(CallScanner& scanner) : scanner_(scanner) {}

  template <typename Line, typename AreaTag>
  [[gnu::always_inline]] bool Examine(const Line& line, bool inCall, uint64_t passedLines,
                                      LineEventKind found, const AreaTag& areaTag) {
    if (!inCall) {
      pendingTicks_ += passedLines + 1;
      if (stopSignal != 0) {
        pendingTicks_ -= 1;  // the line's own step is taken when it is examined
        TickPending();
        ThrowIfStopped();
        pendingTicks_ = 1;
      }
      scanner_.OpenCall(line());  // found is Header
      return true;
    }
    if (passedLines != 0) ArmExit(scanner_.armedExit_, FailureExit::Quiet);
    if (stopSignal != 0) {
      TickPending();
      ThrowIfStopped();
    }
    if (found == LineEventKind::Terminator) {
      scanner_.EndCall();
      return false;
    }
    if (found == LineEventKind::Upload) {
      TickPending();
      return scanner_.TakeCallLine(line(), RecordedUpload(line(), areaTag()));
    }
    // The one other kind handed on in a call.
    assert(found == LineEventKind::ExcludedUpload);
    return scanner_.TakeCallLine(line(),
                                 LineExamined{nullptr, 0, LineVerdict::AreaExcluded, areaTag()});
  }

  void Pass(uint64_t passedLines, bool inCall) {
    if (inCall) {
      ArmExit(scanner_.armedExit_, FailureExit::Quiet);
    } else {
      pendingTicks_ += passedLines;
    }
  }

  // The spinner steps of the lines passed over since the last line examined.
  void TickPending() {
    if (pendingTicks_ == 1) {
      scanner_.screen_.TickSpinner(ScreenPhase::LogPhase);
    } else if (pendingTicks_ != 0) {
      scanner_.screen_.TickSpinner(ScreenPhase::LogPhase, pendingTicks_);
    }
    pendingTicks_ = 0;
  }

 private:
  CallScanner& scanner_;
  uint64_t pendingTicks_ = 0;
};

CallScanner::CallScanner(const ExclusionTable& exclusions, UploadSink& sink, ProgressScreen& screen,
                         ArmedExit& armedExit, ScanPath path)
    : exclusions_(exclusions), sink_(sink), screen_(screen), armedExit_(armedExit), path_(path) {
  assert(ProcessorRuns(path));
}

bool CallScanner::ScanLine(std::string_view line, bool inCall) {
  if (!inCall) {
    screen_.TickSpinner(ScreenPhase::LogPhase);
    if (!IsCallHeader(line)) return false;
    OpenCall(line);
    return true;
  }
  if (IsCallTerminator(line)) {
    EndCall();
    return false;
  }
  return ScanCallLine(line);
}

void CallScanner::OpenCall(std::string_view header) {
  ++callNumber_;
  headerLine_ = header;
  notes_.log.lastCall.Take(header);
  if (notes_.log.firstCall.text().empty()) notes_.log.firstCall = notes_.log.lastCall;
  namesInView_ = true;
  namesCut_ = false;
}

void CallScanner::EndCall() {
  namesInView_ = false;
  callerFullName_.clear();
  heldName_ = {};
  heldFileName_.clear();
}

bool CallScanner::ScanCallLine(std::string_view line) {
  return TakeCallLine(line, ExamineActivityLine(line, excludedAreas_));
}

bool CallScanner::TakeCallLine(std::string_view line, const LineExamined& examined) {
  ArmExit(armedExit_, FailureExit::Quiet);
  switch (examined.verdict) {
    case LineVerdict::Recorded: {
      if (unnamedEntries_ != 0) NoteRecordedArea(examined.areaTag.In(line));
      // The name goes on from here in a register: read back from heldName_ just after it was
      // stored, it would wait for the store.
      const std::string_view fileName =
          examined.fileName != nullptr ? std::string_view(examined.fileName, examined.fileNameSize)
                                       : heldName_;
      heldName_ = fileName;
      if (namesInView_) {
        const CallerNames& names = NamesInView();
        sink_.TakeUpload(UploadEntry{callNumber_, fileName, names.fullName, names.firstName});
      } else {
        sink_.TakeUpload(UploadEntry{callNumber_, fileName, callerFullName_, callerFirstName_});
      }
      return true;
    }
    case LineVerdict::AreaExcluded:
      NoteExcludedArea(examined.areaTag.In(line));
      return false;
    case LineVerdict::NotAnUpload:
      break;
  }
  return true;
}

void CallScanner::NoteRecordedArea(std::string_view tag) { notes_.areas.Note(tag); }

void CallScanner::NoteExcludedArea(std::string_view tag) {
  std::array<uint8_t, kExclusionCount> entries;
  const size_t found = excludedAreas_.EntriesHolding(tag, entries);
  // An area listed twice names both entries; its upload is left out once, by the first.
  if (found != 0) ++notes_.leftOut[entries[0]];
  for (size_t k = 0; k < found; ++k) {
    const size_t entry = entries[k];
    if (!notes_.named[entry]) {
      notes_.named[entry] = true;
      --unnamedEntries_;
    }
  }
}

const CallerNames& CallScanner::NamesInView() {
  if (!namesCut_) {
    namesInLine_ = CutCallerNames(headerLine_);
    namesCut_ = true;
  }
  return namesInLine_;
}

void CallScanner::HoldNames() {
  if (namesInView_) {
    const CallerNames& names = NamesInView();
    callerFullName_.assign(names.fullName);
    callerFirstName_.assign(names.firstName);
    namesInView_ = false;
  }
  if (heldName_.data() != heldFileName_.data()) {
    heldFileName_.assign(heldName_);
    heldName_ = heldFileName_;
  }
}

void CallScanner::ScanLineByLine(FieldReader& log) {
  bool inCall = false;
  do {
    ThrowIfStopped();
    inCall = ScanLine(log.ReadLine(), inCall);
    HoldNames();
  } while (!log.AtEnd());
}

// The lines the reader holds in place are walked; the others (one across a block's end, one with
// a NUL, an LF or a Ctrl-Z, a very long one, the first of a block that the examination could not
// place) are read by the byte rules and examined one by one. Either way every line is examined
// once, in order, as by ScanLineByLine.
void CallScanner::ScanByCandidates(FieldReader& log) {
  const ScanKernels kernels = ScanKernelsFor(path_);
  log.UseLineByteSearch(kernels.findLineByte);
  ClassifiedLog classified(log, kernels.classify, kernels.examine, excludedAreas_);
  Visitor visitor(*this);
  bool inCall = false;
  for (;;) {
    ThrowIfStopped();
    const ClassifiedLog::View held = classified.Held();
    size_t walked = 0;
    if (!held.empty()) {
      uint64_t linesAtStop = 0;
      try {
        walked = WalkCandidateLines(held.bytes, held.events, held.eventCount, held.from,
                                    held.linesBefore, inCall, visitor, linesAtStop);
      } catch (...) {
        HoldNames();
        throw;
      }
      classified.Walked(walked, linesAtStop);
    }
    visitor.TickPending();
    HoldNames();
    if (walked > 0) {
      log.SkipBuffered(walked);
      if (log.AtEnd()) return;
    }
    inCall = ScanLine(log.ReadLine(), inCall);
    HoldNames();
    if (log.AtEnd()) return;
  }
}

void CallScanner::ScanActivityLog(FieldReader& log) {
  excludedAreas_ = ExcludedAreas(exclusions_);
  unnamedEntries_ = 0;
  for (size_t entry = 0; entry < exclusions_.size(); ++entry) {
    if (!exclusions_[entry].empty() && !notes_.named[entry]) ++unnamedEntries_;
  }
  notes_.log.firstCall = {};
  notes_.log.lastCall = {};
  if (path_ == ScanPath::Line) {
    log.UseLineByteSearch(ScanKernelsFor(ScanPath::Line).findLineByte);
    ScanLineByLine(log);
  } else {
    ScanByCandidates(log);
  }
}

void CallScanner::ReadActivityLog(ChannelTable& channels, std::string_view extension) {
  ArmExit(armedExit_, FailureExit::LogNotFound);
  std::string name(kActivityLogPrefix);
  name += extension;
  FieldReader& log = channels.OpenForInput(kInputChannel, name);
  ReadOpenedLog(log, extension);
  channels.CloseChannel(kInputChannel);
}

void CallScanner::ReadOpenedLog(FieldReader& log, std::string_view extension) {
  // The first block is read to judge the line ends; the scan then begins on it.
  if (!log.AtEnd() && HasUnixLineEnds(log.BufferedBytes())) {
    notes_.unixLineEndLogs.push_back(std::string(kActivityLogPrefix) + std::string(extension));
  }
  screen_.ShowPhaseLabel(ScreenPhase::LogPhase, extension);
  ScanActivityLog(log);
  screen_.MarkPhaseDone(ScreenPhase::LogPhase);
}

}  // namespace kestra
