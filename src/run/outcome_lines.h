// What kestra tells once the terminal is given back: the failure on standard error, the
// summary of a finished run on a terminal, and the exit status.
#pragma once

#include <string>
#include <string_view>

#include "run/run_program.h"

namespace kestra {

// text with every control byte (0 to 31, 127, and on POSIX 128 to 159) written as \xHH, so that
// nothing read from a file or a name can drive the terminal. A Windows console shows 128 to 159
// as letters of its code page: they are kept.
std::string EscapeControlBytes(std::string_view text);

// The lines for standard error, each ending in "\n", control bytes escaped: for a failed or
// stopped run "kestra: <message> (<cause>)", then the diagnostic when KESTRA.ERR could not be
// written. Empty for a finished run.
std::string ErrorLines(const RunOutcome& outcome);

// The cause told for a failure: cause, after the note that a file was read as UTF-16 when a
// warning says so (whatever failed after it, that file is what went wrong).
std::string FailureCause(const Warnings& warnings, std::string_view cause);

// One line per warning, for standard error: "kestra: warning: KESTRA.EXC line 1: <text>", or
// "kestra: warning: ACTIVITY.001 <text>" for a whole file, control bytes escaped, each ending in
// "\n". Empty when there is none.
std::string WarningLines(const Warnings& warnings);

// The line for a terminal after a finished run, for example
// "kestra: 6 uploads listed in DISPLAY/NEWUP.BBS\n" ("1 upload", "0 uploads").
std::string SummaryLine(const RunOutcome& outcome);

// 1 when the run took a failure exit, else 0 (a stopped run ends as its signal instead).
int ExitStatus(const RunOutcome& outcome);

}  // namespace kestra
