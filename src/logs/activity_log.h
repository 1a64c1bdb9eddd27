// Walking the activity logs, ACTIVITY.<ext>, call by call.
#pragma once

#include <string>
#include <string_view>

#include "base/failure_exit.h"
#include "config/exclusion_list.h"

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
  // the scan takes are armed in armedExit.
  CallScanner(const ExclusionTable& exclusions, UploadSink& sink, ProgressScreen& screen,
              ArmedExit& armedExit);

  // Arms LogNotFound, opens "ACTIVITY." + extension on the input channel, shows the log phase
  // and scans the log, then closes it. Throws RunFailure when it cannot be opened or read.
  void ReadActivityLog(ChannelTable& channels, std::string_view extension);

  // Reads the log once from its first line to its last: a CallHeader opens a call and gives
  // the caller's names, and every other line of the call up to its CallTerminator is examined
  // for an upload, which is handed to the sink. A line read while seeking a header turns the
  // spinner. Arms Quiet at the first line read inside a call; throws RunFailure when the log
  // cannot be read, and RunStopped when a stop signal has arrived.
  void ScanActivityLog(FieldReader& log);

 private:
  const ExclusionTable& exclusions_;
  UploadSink& sink_;
  ProgressScreen& screen_;
  ArmedExit& armedExit_;
  std::string callerFullName_;
  std::string callerFirstName_;
  std::string heldFileName_;
};

}  // namespace kestra
