// One run of the program: where it works, its clock and screen, and how it ended.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "base/local_time.h"
#include "base/scan_path.h"
#include "config/warnings.h"

namespace kestra {

class ProgressScreen;

// What a run takes from outside: the directory it works in, the wall clock, the screen, and
// the path its scan reads the logs by (one the processor runs).
struct RunContext {
  std::filesystem::path directory;
  LocalClock clock;
  ProgressScreen& screen;
  ScanPath scanPath = FastestScanPath();
};

// How a run ended, beyond what it wrote to its files: what main tells on standard error and
// output once the screen is given back, and the exit status.
struct RunOutcome {
  int stopSignal = 0;  // the signal that stopped the run before its report was in place, or 0
  // The report is in place: the run has finished, and a stop after this (in the closing
  // window) only ends the pause.
  bool finished = false;
  bool failed = false;  // a failure exit was taken: the report was not finished
  // The message of the exit or stop taken, as appended to KESTRA.ERR; empty when none was.
  std::string message{};
  // What failed, in the platform's words and with the file's host name, for example
  // "cannot create 'C:/WILDCAT/DISPLAY/NEWUP.BBS': No such file or directory"; or empty.
  std::string cause{};
  // "kestra: cannot write the error log: ..." when KESTRA.ERR could not be written, or empty.
  std::string diagnostic{};
  // A finished report: the uploads it lists and its name on the host (HostFileName).
  uint64_t uploadTotal = 0;
  std::string reportName{};
  // What the readers of KESTRA.EXC and KESTRA.DAT found that very probably is a slip.
  Warnings warnings{};
};

// Performs one whole run in context.directory: exclusion list, configuration, report, logs,
// closing screen, or the failure exit.
RunOutcome RunProgram(RunContext& context);

}  // namespace kestra
