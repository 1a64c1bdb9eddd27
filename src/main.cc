// kestra: writes the day's upload report from the BBS activity logs in the current directory.
// --help and --version print and touch no file, --check tells what a run would do and writes
// nothing; an unknown option is refused with status 2, other arguments are ignored. Exit
// status 0 when the report was finished, 1 when the run failed; a stop signal ends it as that
// signal.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "base/platform.h"
#include "base/stop_signal.h"
#include "console/open_progress_screen.h"
#include "run/check_program.h"
#include "run/command_line.h"
#include "run/outcome_lines.h"
#include "run/run_program.h"

namespace {

int Print(std::FILE* stream, const std::string& text) {
  std::fputs(text.c_str(), stream);
  return std::fflush(stream) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  switch (kestra::ReadCommandLine(argc, argv)) {
    case kestra::CommandRequest::Help:
      return Print(stdout, kestra::UsageText());
    case kestra::CommandRequest::Version:
      return Print(stdout, kestra::VersionText());
    case kestra::CommandRequest::Refused:
      Print(stderr,
            kestra::RefusalText(kestra::EscapeControlBytes(kestra::RefusedArgument(argc, argv))));
      return 2;
    case kestra::CommandRequest::Check: {
      const kestra::CheckOutcome check = kestra::CheckRun(std::filesystem::path("."));
      const int printed = Print(stdout, check.text);
      return check.clean && printed == 0 ? 0 : 1;
    }
    case kestra::CommandRequest::Run:
      break;
  }
  kestra::InstallStopHandlers();
  kestra::RunOutcome outcome;
  {
    std::unique_ptr<kestra::ProgressScreen> screen = kestra::OpenProgressScreen();
    kestra::RunContext context{std::filesystem::path("."), kestra::ReadSystemClock, *screen};
    outcome = kestra::RunProgram(context);
  }
  // Written once the terminal is given back, so that they stay on the screen.
  const std::string errors = kestra::WarningLines(outcome.warnings) + kestra::ErrorLines(outcome);
  if (!errors.empty()) Print(stderr, errors);
  // A signal that came when nothing was left to poll it still ends the process as it would.
  const int stopped = outcome.stopSignal != 0 ? outcome.stopSignal : kestra::stopSignal;
  if (stopped != 0) kestra::EndAsSignal(stopped);
  const int status = kestra::ExitStatus(outcome);
  if (status == 0 && kestra::platform::StandardOutputIsInteractive()) {
    Print(stdout, kestra::SummaryLine(outcome));
  }
  return status;
}
