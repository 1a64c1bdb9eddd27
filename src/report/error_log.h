// KESTRA.ERR: the message each failure exit leaves, and the two-line entry that records it.
#pragma once

#include <string>
#include <string_view>

#include "base/failure_exit.h"
#include "base/local_time.h"

namespace kestra {

class ChannelTable;

// The error-log message of an exit; extension and reportPath fill the messages that name them.
std::string FailureMessage(FailureExit exit, std::string_view extension,
                           std::string_view reportPath);

// The message of a run stopped by signal (SIGINT, SIGHUP, or SIGTERM for any other).
std::string StopMessage(int signal);

// Appends the dated entry to KESTRA.ERR on the error-log channel: the DateStamp of the clock's
// reading once the file is open and the ClockStamp in print zones and the message, then a
// rule line. Throws RunFailure when the file cannot be opened, written or closed.
void AppendErrorLogEntry(ChannelTable& channels, const LocalClock& clock,
                         std::string_view clockStamp, std::string_view message);

}  // namespace kestra
