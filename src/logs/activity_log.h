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

// How ScanActivityLog reads the lines. LineByLine reads and examines every line in turn and is
// the plain model of the scan; the others walk only the lines that may matter (see
// logs/candidate_walk.h) with the classifier of that instruction set, and give the same run.
enum class ScanPath { LineByLine, Portable, Avx2, Avx512 };

// Whether this processor can take path.
bool ScanPathAvailable(ScanPath path);

// The path scans take from now on (an available one); by default AVX-512 or AVX2 where the
// processor has it, else LineByLine.
// For tests and measurements.
void UseScanPath(ScanPath path);

}  // namespace kestra
