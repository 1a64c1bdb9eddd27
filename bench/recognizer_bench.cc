// Micro-benchmarks of the line recognisers over every line of the 64 MiB log held in memory:
// call headers (with the name cuts), call terminators and upload lines.
#include <benchmark/benchmark.h>

#include "bench_log.h"
#include "logs/call_header.h"
#include "logs/upload_line.h"

namespace kestra::bench {
namespace {

void CountLines(benchmark::State& state, const BenchLog& log) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * log.lines.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * log.bytes.size()));
}

void BM_IsCallHeader(benchmark::State& state) {
  const BenchLog& log = TheBenchLog();
  for (auto _ : state) {
    size_t headers = 0;
    for (const std::string_view line : log.lines) {
      if (IsCallHeader(line)) {
        benchmark::DoNotOptimize(CutCallerNames(line));
        ++headers;
      }
    }
    if (headers < log.totals.calls) state.SkipWithError("fewer headers than calls written");
  }
  CountLines(state, log);
}
BENCHMARK(BM_IsCallHeader)->Unit(benchmark::kMillisecond);

void BM_IsCallTerminator(benchmark::State& state) {
  const BenchLog& log = TheBenchLog();
  for (auto _ : state) {
    size_t terminators = 0;
    for (const std::string_view line : log.lines) terminators += IsCallTerminator(line);
    benchmark::DoNotOptimize(terminators);
  }
  CountLines(state, log);
}
BENCHMARK(BM_IsCallTerminator)->Unit(benchmark::kMillisecond);

// The upload test on every line, with the AreaTag compared against a table of five areas.
void BM_CutUploadLine(benchmark::State& state) {
  const BenchLog& log = TheBenchLog();
  ExclusionTable table;
  for (int i = 0; i < 5; ++i) table[i] = "(Area " + std::to_string(7 * i + 3) + ")";
  for (auto _ : state) {
    size_t uploads = 0;
    for (const std::string_view line : log.lines) {
      const std::optional<UploadLineCuts> cuts = CutUploadLine(line);
      if (cuts && cuts->closingBracket != 0) {
        benchmark::DoNotOptimize(IsExcludedArea(cuts->areaTag, table));
        ++uploads;
      }
    }
    if (uploads != log.totals.reported + log.totals.excludedUploads) {
      state.SkipWithError("upload count differs from the generator's");
    }
  }
  CountLines(state, log);
}
BENCHMARK(BM_CutUploadLine)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestra::bench
