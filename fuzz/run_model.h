// A model of one run, step by step over the files of a BBS directory, for the run fuzzer to
// compare the program with: which entry the error log gains and which upload lines the report
// holds. It reads files through the field reader and uses the line recognisers, which have
// their own fuzz targets; the exclusion list, the configuration and the call scanner are
// modelled here.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kestra::fuzz {

// A run that ends with a message writes no report and leaves every file but KESTRA.ERR as it
// was; a finished one writes the report whole.
struct ModelRun {
  std::string reportPath;              // as read from KESTRA.DAT
  std::string body;                    // the report's upload lines, each ended by CR LF
  uint64_t total = 0;                  // uploads counted
  std::optional<std::string> message;  // the error log entry's message; none when finished
  // Files named as the report's temporary files that the run removes as leftovers of a run
  // that died, once it begins the report.
  std::vector<std::string> removed;
};

// The run in directory, before the program touches it.
ModelRun ModelTheRun(const std::filesystem::path& directory);

}  // namespace kestra::fuzz
