// One run of the program: where it works, its clock and screen, its state and its channels.
#pragma once

#include <filesystem>
#include <string>

#include "console/progress_screen.h"
#include "run/local_time.h"
#include "run/run_state.h"
#include "textio/channel_table.h"

namespace kestra {

// What a run takes from outside: the directory it works in, the wall clock, the screen.
struct RunContext {
  std::filesystem::path directory;
  LocalClock clock;
  ProgressScreen& screen;
};

struct Run {
  explicit Run(RunContext& runContext)
      : context(runContext), screen(runContext.screen), channels(runContext.directory) {}

  RunContext& context;
  ProgressScreen& screen;
  RunState state;
  ChannelTable channels;
  std::string diagnostic;  // a failure inside an exit, for standard error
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
