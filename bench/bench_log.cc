// Generating the micro-benchmarks' log once.
#include "bench_log.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace kestra::bench {

namespace {

constexpr uint64_t kLogBytes = uint64_t{64} << 20;

BenchLog MakeBenchLog() {
  BenchLog log;
  try {
    // The process id keeps benchmark runs going on at the same time out of each other's folders.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("kestra-microbench-" + std::to_string(getpid()));
    BbsOptions options;
    options.dir = dir.string();
    options.size = kLogBytes;
    log.totals = GenerateBbs(options);
    log.path = (dir / "ACTIVITY.1").string();
    std::ifstream in(log.path, std::ios::binary);
    log.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "kestra_bench: %s\n", failure.what());
    std::exit(1);
  }
  std::string_view rest = log.bytes;
  for (size_t end = rest.find("\r\n"); end != std::string_view::npos; end = rest.find("\r\n")) {
    // These views point into log.bytes, so that string must not be changed or copied elsewhere
    // from here on. Returning the log is fine: a move hands over the string's heap buffer, and the
    // views keep pointing to it.
    log.lines.push_back(rest.substr(0, end));
    rest.remove_prefix(end + 2);
  }
  return log;
}

}  // namespace

const BenchLog& TheBenchLog() {
  static const BenchLog log = MakeBenchLog();
  // Destroyed before the log, at exit: the scratch folder goes with the process.
  static const struct RemoveAtExit {
    ~RemoveAtExit() {
      std::error_code ignored;
      // The overload with an error code reports a failed removal there instead of throwing, which
      // would end the program from within a destructor.
      std::filesystem::remove_all(std::filesystem::path(log.path).parent_path(), ignored);
    }
  } removeAtExit;
  return log;
}

}  // namespace kestra::bench
