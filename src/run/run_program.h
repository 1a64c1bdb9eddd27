// One run of the program: where it works, its clock and screen, and how it ended.
#pragma once

#include <filesystem>
#include <string>

#include "base/local_time.h"

namespace kestra {

class ProgressScreen;

// What a run takes from outside: the directory it works in, the wall clock, the screen.
struct RunContext {
  std::filesystem::path directory;
  LocalClock clock;
  ProgressScreen& screen;
};

// How a run ended, beyond what it wrote to its files.
struct RunOutcome {
  int stopSignal = 0;      // the signal that stopped the run, or 0
  std::string diagnostic;  // one line for standard error, once the screen is given back
};

// Performs one whole run in context.directory: exclusion list, configuration, report, logs,
// closing screen, or the failure exit.
RunOutcome RunProgram(RunContext& context);

}  // namespace kestra
