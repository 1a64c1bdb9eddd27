// One run of the program: where it works, its clock and screen, its state and its channels.
#pragma once

#include <filesystem>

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
};

// Performs one whole run in context.directory: exclusion list, configuration, report, logs,
// closing screen, or the failure exit. Returns the signal that stopped the run, or 0.
int RunProgram(RunContext& context);

}  // namespace kestra
