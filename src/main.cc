// kestra: writes the day's upload report from the BBS activity logs in the current directory.
// Arguments are ignored; the exit status is 0 unless a signal stopped the run.
#include <filesystem>

#include <memory>

#include "console/progress_screen.h"
#include "run/run.h"
#include "run/stop_signal.h"

int main() {
  kestra::InstallStopHandlers();
  int stopped = 0;
  {
    std::unique_ptr<kestra::ProgressScreen> screen = std::make_unique<kestra::ProgressScreen>();
    kestra::RunContext context{std::filesystem::path("."), kestra::ReadSystemClock, *screen};
    stopped = kestra::RunProgram(context);
  }
  // A signal that came when nothing was left to poll it still ends the process as it would.
  if (stopped == 0) stopped = kestra::stopSignal;
  if (stopped != 0) kestra::EndAsSignal(stopped);
  return 0;
}
