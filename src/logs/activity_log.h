// Walking the activity logs, ACTIVITY.<ext>, call by call.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/failure_exit.h"
#include "base/scan_path.h"
#include "config/exclusion_list.h"
#include "logs/call_header.h"
#include "logs/scan_notes.h"
#include "logs/upload_line.h"

namespace kestra {

class ChannelTable;
class FieldReader;
class ProgressScreen;
class UploadSink;
// Scans the logs of one run in turn. The file name held from an upload line carries from one
// log to the next, as the caller's names do within a call.
class CallScanner {
 public:
  // Uploads outside exclusions go to sink; the log phase's spinner turns on screen; the exits
  // the scan takes are armed in armedExit. The logs are read by path, which the processor must
  // run: Line reads every line in turn, the others walk only the lines that may matter (see
  // logs/candidate_walk.h), and every path gives the same run.
  CallScanner(const ExclusionTable& exclusions, UploadSink& sink, ProgressScreen& screen,
              ArmedExit& armedExit, ScanPath path = FastestScanPath());

  // Arms LogNotFound, opens "ACTIVITY." + extension on the input channel, shows the log phase
  // and scans the log, then closes it. Throws RunFailure when it cannot be opened or read.
  void ReadActivityLog(ChannelTable& channels, std::string_view extension);

  // ReadActivityLog for the log opened as "ACTIVITY." + extension, which is left open: notes
  // whether it has Unix line ends (HasUnixLineEnds), shows the log phase and scans it.
  void ReadOpenedLog(FieldReader& log, std::string_view extension);

  // Reads the log once from its first line to its last: a CallHeader opens a call and gives
  // the caller's names, and every other line of the call up to its CallTerminator is examined
  // for an upload, which is handed to the sink. A line read while seeking a header turns the
  // spinner. Arms Quiet at the first line read inside a call; throws RunFailure when the log
  // cannot be read, and RunStopped when a stop signal has arrived.
  void ScanActivityLog(FieldReader& log);

  // What the scans so far have noted; its log notes are of the log scanned last.
  const ScanNotes& notes() const { return notes_; }

 private:
  class Visitor;

  // One line read in the state inCall (SeekingHeader when false), examined as the scan examines
  // every line, with a turn of the spinner first when seeking; returns the state after it. The
  // caller's names and the held file name may be left as views into line: HoldNames copies
  // them before the line's bytes go.
  bool ScanLine(std::string_view line, bool inCall);
  // What a CallHeader read while seeking does: the call's names are those of header.
  void OpenCall(std::string_view header);
  // What a CallTerminator does: the call's names and held file name go.
  void EndCall();
  // ScanLine for a line read in a call that is not a CallTerminator.
  bool ScanCallLine(std::string_view line);
  // ScanCallLine for a line that ExamineActivityLine returned examined for.
  bool TakeCallLine(std::string_view line, const LineExamined& examined);
  // Note the AreaTag of an upload line, recorded or in an excluded area (whose entries are then
  // named). Kept out of line: TakeCallLine runs for every line of a call.
  [[gnu::noinline]] void NoteRecordedArea(std::string_view tag);
  [[gnu::noinline]] void NoteExcludedArea(std::string_view tag);
  void HoldNames();
  void ScanLineByLine(FieldReader& log);
  void ScanByCandidates(FieldReader& log);

  const ExclusionTable& exclusions_;
  // The table's entries, gathered as each log's scan starts.
  ExcludedAreas excludedAreas_;
  UploadSink& sink_;
  ProgressScreen& screen_;
  ArmedExit& armedExit_;
  ScanPath path_;
  // The caller's names in the header line, cut from it at the call's first upload.
  const CallerNames& NamesInView();

  uint64_t callNumber_ = 0;  // the calls opened so far, in every log of the run
  // The call's header line while it is in view (namesInView_), else the names cut from it.
  std::string_view headerLine_;
  bool namesInView_ = false;
  bool namesCut_ = false;    // namesInLine_ holds the names of headerLine_
  CallerNames namesInLine_;  // views into headerLine_
  std::string callerFullName_;
  std::string callerFirstName_;
  // The held file name: a view into the line that gave it, or into heldFileName_.
  std::string_view heldName_;
  std::string heldFileName_;
  ScanNotes notes_;
  // The entries of the exclusion table no upload line has named yet: while there is one, the
  // area of each recorded upload is noted.
  size_t unnamedEntries_ = 0;
};

}  // namespace kestra
