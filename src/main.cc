// kestra: writes the day's upload report from the BBS activity logs in the current directory.
// Arguments are ignored; the exit status is 0 unless a signal stopped the run.
#include <cstdio>
#include <filesystem>
#include <memory>

#include "base/stop_signal.h"
#include "console/open_progress_screen.h"
#include "run/run_program.h"

int main() {
  kestra::InstallStopHandlers();
  kestra::RunOutcome outcome;
  {
    std::unique_ptr<kestra::ProgressScreen> screen = kestra::OpenProgressScreen();
    kestra::RunContext context{std::filesystem::path("."), kestra::ReadSystemClock, *screen};
    outcome = kestra::RunProgram(context);
  }
  // Written once the terminal is given back, so that it stays on the screen.
  if (!outcome.diagnostic.empty()) std::fprintf(stderr, "%s\n", outcome.diagnostic.c_str());
  // A signal that came when nothing was left to poll it still ends the process as it would.
  const int stopped = outcome.stopSignal != 0 ? outcome.stopSignal : kestra::stopSignal;
  if (stopped != 0) kestra::EndAsSignal(stopped);
  return 0;
}
