// The activity log the micro-benchmarks read: one generated BBS directory of 64 MiB, written
// once per process to a scratch folder, and its lines held in memory.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bbs_generator.h"

namespace kestra::bench {

struct BenchLog {
  std::string path;                     // ACTIVITY.1 of the generated directory
  std::string bytes;                    // the whole log
  std::vector<std::string_view> lines;  // into bytes, without their CR LF
  BbsTotals totals;
};

// The log, generated on the first call (seed 1); exits with a message when it cannot be written.
const BenchLog& TheBenchLog();

}  // namespace kestra::bench
