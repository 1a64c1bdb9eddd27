// The ways a failed run ends, and the error-log entry each one leaves in KESTRA.ERR.
#pragma once

#include <string>
#include <string_view>

namespace kestra {

struct Run;

enum class FailureExit {
  ExcNotFound,
  DatNotFound,
  DatMissingPath,
  DatMissingExtensions,
  LogNotFound,
  Quiet,             // a read failed while a caller's lines were examined
  ReportNotWritten,  // the report could not be created, written or closed
};

// The error-log message of an exit; extension and reportPath fill the messages that name them.
std::string FailureMessage(FailureExit exit, std::string_view extension,
                           std::string_view reportPath);

// Ends a failed run: closes the report (a failure there turns the exit into
// ReportNotWritten) and the input, appends the two-line entry to KESTRA.ERR, and clears the
// console to light grey on black. A failure inside the exit is left in run.diagnostic; the
// exit still closes every file.
void TakeExit(Run& run, FailureExit exit);

// Ends a run stopped by a signal the same way, with the message naming the signal.
void TakeStopExit(Run& run, int signal);

}  // namespace kestra
