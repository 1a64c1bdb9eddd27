// kestra: writes the day's upload report from the BBS activity logs in the current directory.
// --help and --version print and touch no file, --check tells what a run would do and writes
// nothing; an unknown option is refused with status 2, other arguments are ignored. Exit
// status 0 when the report was finished, 1 when the run failed; a stop signal ends it as that
// signal. A KESTRA_SCAN_PATH that cannot be used, and a KESTRA_CLOCK that names no time, are
// refused on standard error with exit status 2, before any file is touched.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "base/local_time.h"
#include "base/platform.h"
#include "base/scan_path.h"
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

constexpr int kRefusedSetting = 2;

}  // namespace

int main(int argc, char** argv) {
  const kestra::CommandRequest request = kestra::ReadCommandLine(argc, argv);
  switch (request) {
    case kestra::CommandRequest::Help:
      return Print(stdout, kestra::UsageText());
    case kestra::CommandRequest::Refused:
      Print(stderr,
            kestra::RefusalText(kestra::EscapeControlBytes(kestra::RefusedArgument(argc, argv))));
      return kRefusedSetting;
    default:
      break;
  }
  const kestra::ScanPathChoice scan =
      kestra::ChooseScanPath(std::getenv(kestra::kScanPathVariable));
  if (!scan.refusal.empty()) {
    Print(stderr, "kestra: " + kestra::EscapeControlBytes(scan.refusal) + "\n");
    return kRefusedSetting;
  }
  kestra::LocalClock clock = kestra::ReadSystemClock;
  if (const char* setting = std::getenv(kestra::kClockVariable);
      setting != nullptr && *setting != '\0') {
    const std::optional<kestra::LocalTime> time = kestra::ParseLocalTime(setting);
    if (!time) {
      Print(stderr, "kestra: " +
                        kestra::EscapeControlBytes(std::string(kestra::kClockVariable) + "=" +
                                                   setting + ": not a time (YYYY-MM-DD HH:MM:SS)") +
                        "\n");
      return kRefusedSetting;
    }
    clock = [fixed = *time] { return fixed; };
  }
  if (request == kestra::CommandRequest::Version) {
    return Print(stdout, kestra::VersionText() +
                             "scan: " + std::string(kestra::ScanPathName(scan.path)) + "\n");
  }
  if (request == kestra::CommandRequest::Check) {
    const kestra::CheckOutcome check =
        kestra::CheckRun(std::filesystem::path("."), clock, scan.path);
    const int printed = Print(stdout, check.text);
    return check.clean && printed == 0 ? 0 : 1;
  }
  kestra::InstallStopHandlers();
  kestra::RunOutcome outcome;
  {
    std::unique_ptr<kestra::ProgressScreen> screen = kestra::OpenProgressScreen();
    kestra::RunContext context{std::filesystem::path("."), clock, *screen, scan.path};
    outcome = kestra::RunProgram(context);
  }
  // Written once the terminal is given back, so that they stay on the screen.
  const std::string errors = kestra::WarningLines(outcome.warnings) + kestra::ErrorLines(outcome);
  if (!errors.empty()) Print(stderr, errors);
  // A signal that came when nothing was left to poll it still ends the process as it would,
  // unless the report was already in place: then the run has finished.
  const int stopped = outcome.stopSignal != 0 ? outcome.stopSignal : kestra::stopSignal.load();
  if (stopped != 0 && !outcome.finished) kestra::EndAsSignal(stopped);
  const int status = kestra::ExitStatus(outcome);
  if (status == 0 && kestra::platform::StandardOutputIsInteractive()) {
    Print(stdout, kestra::SummaryLine(outcome));
  }
  return status;
}
