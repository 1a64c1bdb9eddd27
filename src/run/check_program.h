// kestra --check: what a run in a directory would do, found without writing anything.
#pragma once

#include <filesystem>
#include <string>

namespace kestra {

struct CheckOutcome {
  // The lines to print, each ending in "\n": the areas left out, the report as it would be
  // written on this host, each log looked for with its size or the failure a run would log,
  // the warnings, and the verdict.
  std::string text;
  // A run would finish the report and there is nothing to warn about.
  bool clean = false;
};

// Reads KESTRA.EXC and KESTRA.DAT in directory and looks for each log as a run would, in the
// run's order and up to its first failure. Creates, changes and removes no file, and paints no
// screen.
CheckOutcome CheckRun(const std::filesystem::path& directory);

}  // namespace kestra
