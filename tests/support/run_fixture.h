// Test support: whole runs in a scratch directory at a chosen time, with a model-only screen.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/progress_screen.h"
#include "run/run_program.h"
#include "support/scratch_directory.h"

namespace kestra::testing {

// Joins lines, each followed by CR LF.
std::string CrLfLines(const std::vector<std::string>& lines);

class RunFixture {
 public:
  RunFixture();

  // Runs the program once in the directory; returns the stop signal (0 without one) and
  // keeps the whole outcome in outcome.
  int RunOnce();

  RunOutcome outcome;
  ScratchDirectory dir;
  ProgressScreen screen;
  LocalTime now{2026, 12, 23, 13, 5, 0, 0};  // what the clock reads; tests may move it
  RunContext context;
};

// The two-line error-log entry a failed run started at 1:05pm on 12-23-26 appends.
std::string ErrorEntry(std::string_view message, std::string_view date = "12-23-26",
                       std::string_view clock = "1:05pm");

}  // namespace kestra::testing
