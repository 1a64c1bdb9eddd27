// Micro-benchmarks of the text reader: whole lines of an activity log, and fields of a
// configuration-style file, read through FieldReader from a page-cached file.
#include <benchmark/benchmark.h>
#include <fcntl.h>

#include <cstdio>
#include <string>

#include "bench_log.h"
#include "textio/field_reader.h"

namespace kestra::bench {
namespace {

FieldReader OpenReader(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) std::perror(path.c_str());
  return FieldReader(fd, path, 1);
}

// ReadLine and AtEnd over the 64 MiB log, as the call scanner uses them.
void BM_ReadLine(benchmark::State& state) {
  const BenchLog& log = TheBenchLog();
  for (auto _ : state) {
    FieldReader reader = OpenReader(log.path);
    size_t lines = 0;
    do {
      benchmark::DoNotOptimize(reader.ReadLine());
      ++lines;
    } while (!reader.AtEnd());
    if (lines != log.lines.size()) state.SkipWithError("line count differs from the log's");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * log.bytes.size()));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * log.lines.size()));
}
BENCHMARK(BM_ReadLine)->Unit(benchmark::kMillisecond);

// ReadField over 16 MiB of comma- and line-separated fields: plain, padded and quoted.
void BM_ReadField(benchmark::State& state) {
  static const std::string path = [] {
    const std::string name = TheBenchLog().path + ".fields";
    std::string text;
    while (text.size() < (size_t{16} << 20)) {
      text += "1,2,3\r\n  12  ,\t13\t\r\n\"Area 5, east\" ,x\r\nBBS,NODE2,LOCAL\r\n";
    }
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (file == nullptr || std::fwrite(text.data(), 1, text.size(), file) != text.size() ||
        std::fclose(file) != 0) {
      std::perror(name.c_str());
    }
    return name;
  }();
  size_t bytes = 0;
  for (auto _ : state) {
    FieldReader reader = OpenReader(path);
    size_t fields = 0;
    do {
      benchmark::DoNotOptimize(reader.ReadField());
      ++fields;
    } while (!reader.AtEnd());
    state.counters["fields"] = static_cast<double>(fields);
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file != nullptr && std::fseek(file, 0, SEEK_END) == 0) bytes = std::ftell(file);
  if (file != nullptr) std::fclose(file);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ReadField)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestra::bench
