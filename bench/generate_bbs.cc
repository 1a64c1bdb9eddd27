// kestra_bbsgen: writes a synthetic Wildcat! BBS directory for benchmarks and scale checks:
// KESTRA.EXC, KESTRA.DAT and ACTIVITY.<ext> logs of callers' calls with CR LF line ends.
// The same seed and options give the same bytes. On success it prints what it wrote, among
// it the number of uploads the report must list, so a run of kestra can be checked against it.
//
//   kestra_bbsgen DIR [--size BYTES] [--uploads N] [--logs K] [--seed S] [--shape SHAPE]
//
// --size   total bytes of all logs (suffix K, M or G for KiB, MiB, GiB); each log stops at the
//          first call boundary past its share. Default 10M.
// --uploads  instead of a size: write upload-heavy calls until the logs hold at least N uploads
//          that the report lists.
// --logs   number of activity logs, 1 to 25 (default 1); they are named ACTIVITY.1 to ACTIVITY.K.
// --seed   seed of the pseudo-random sequence (default 1).
// --shape  the kind of calls (bench/bbs_generator.h): usual (default), short, unkind or uploads.

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

#include "bbs_generator.h"

namespace kestra::bench {
namespace {

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what); }

uint64_t ParseCount(std::string_view text, std::string_view option) {
  uint64_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr == text.data()) Fail("bad value for " + std::string(option));
  std::string_view suffix(ptr, static_cast<size_t>(end - ptr));
  if (suffix == "K") return value << 10;
  if (suffix == "M") return value << 20;
  if (suffix == "G") return value << 30;
  if (!suffix.empty()) Fail("bad value for " + std::string(option));
  return value;
}

BbsOptions ParseOptions(int argc, char** argv) {
  BbsOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.starts_with("--")) {
      if (i + 1 >= argc) Fail("missing value for " + std::string(arg));
      const std::string_view value = argv[++i];
      if (arg == "--size") {
        options.size = ParseCount(value, arg);
      } else if (arg == "--uploads") {
        options.uploads = ParseCount(value, arg);
      } else if (arg == "--logs") {
        options.logs = static_cast<unsigned>(ParseCount(value, arg));
      } else if (arg == "--shape") {
        if (value == "usual") {
          options.shape = CallShape::Usual;
        } else if (value == "short") {
          options.shape = CallShape::Short;
        } else if (value == "unkind") {
          options.shape = CallShape::Unkind;
        } else if (value == "uploads") {
          options.shape = CallShape::Uploads;
        } else {
          Fail("--shape must be usual, short, unkind or uploads");
        }
      } else if (arg == "--seed") {
        options.seed = ParseCount(value, arg);
      } else {
        Fail("unknown option " + std::string(arg));
      }
    } else if (options.dir.empty()) {
      options.dir = arg;
    } else {
      Fail("more than one directory given");
    }
  }
  if (options.dir.empty()) {
    Fail(
        "usage: kestra_bbsgen DIR [--size BYTES] [--uploads N] [--logs K] [--seed S]"
        " [--shape usual|short|unkind|uploads]");
  }
  if (options.logs < 1 || options.logs > 25) Fail("--logs must be 1 to 25");
  return options;
}

int Main(int argc, char** argv) {
  const BbsOptions options = ParseOptions(argc, argv);
  const BbsTotals totals = GenerateBbs(options);
  std::printf("directory %s\n", options.dir.c_str());
  std::printf("seed %llu\n", static_cast<unsigned long long>(options.seed));
  std::printf("logs %u\n", options.logs);
  std::printf("log_bytes %llu\n", static_cast<unsigned long long>(totals.bytes));
  std::printf("lines %llu\n", static_cast<unsigned long long>(totals.lines));
  std::printf("calls %llu\n", static_cast<unsigned long long>(totals.calls));
  std::printf("downloads %llu\n", static_cast<unsigned long long>(totals.downloads));
  std::printf("uploads_excluded %llu\n", static_cast<unsigned long long>(totals.excludedUploads));
  std::printf("uploads_reported %llu\n", static_cast<unsigned long long>(totals.reported));
  std::printf("decoys %llu\n", static_cast<unsigned long long>(totals.decoys));
  return 0;
}

}  // namespace
}  // namespace kestra::bench

int main(int argc, char** argv) {
  try {
    return kestra::bench::Main(argc, argv);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "kestra_bbsgen: %s\n", failure.what());
    return 1;
  }
}
