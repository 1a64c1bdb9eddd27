// kestra --check: what a run in a directory would do, found without writing anything.
#pragma once

#include <filesystem>
#include <string>

#include "base/local_time.h"
#include "base/scan_path.h"

namespace kestra {

struct CheckOutcome {
  // The lines to print, each ending in "\n": the areas left out, the report as it would be
  // written on this host, each log with its size and the dates of its first and last call (or
  // that it cannot be opened or read), the uploads a run would list and leave out, the date the
  // report would carry, the warnings, and the verdict: each failure a run would meet, or that
  // it would write the report.
  std::string text;
  // A run would finish the report and there is nothing to warn about.
  bool clean = false;
};

// Reads KESTRA.EXC and KESTRA.DAT in directory, looks for the report and scans each log by
// scanPath as a run would, in the run's order, and goes on after a failure to every file that
// can still be checked (without KESTRA.DAT, none). The report's date is of clock's reading.
// Creates, changes and removes no file, and paints no screen.
CheckOutcome CheckRun(const std::filesystem::path& directory, const LocalClock& clock,
                      ScanPath scanPath);

}  // namespace kestra
