// Walking one activity log, ACTIVITY.<ext>, call by call.
#pragma once

#include <string_view>

namespace kestra {

struct Run;

inline constexpr std::string_view kActivityLogPrefix = "ACTIVITY.";

// Reads "ACTIVITY." + currentExtension once from its first line to its last: a CallHeader
// opens a call and gives the caller's names, and every other line of the call up to its
// CallTerminator is examined for an upload. Arms LogNotFound before opening, and Quiet at the
// first line read inside a call; throws RunFailure when the log cannot be opened or read.
void ScanActivityLog(Run& run);

}  // namespace kestra
