// The processor's features, asked once, and the choice of the scan path.
#include "base/scan_path.h"

namespace kestra {

namespace {

// Picks the scan path from the processor's features, taking the fastest one it runs unless a
// setting names another that it also runs. Both ways go through ProcessorRuns, which reads flags
// detected on first use and kept for the process. A setting that cannot be met still yields the
// fastest path, with the reason in refusal.
struct ProcessorFeatures {
  bool avx2 = false;    // AVX2 with BMI1 and POPCNT
  bool avx512 = false;  // AVX-512 F and BW besides
};

const ProcessorFeatures& Features() {
  // Initialized once even if several threads call first; off x86-64 both flags stay false.
  static const ProcessorFeatures features = [] {
    ProcessorFeatures found;
#if defined(__x86_64__)
    __builtin_cpu_init();
    found.avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                 __builtin_cpu_supports("popcnt");
    found.avx512 =
        found.avx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
#endif
    return found;
  }();
  return features;
}

}  // namespace

std::string_view ScanPathName(ScanPath path) {
  switch (path) {
    case ScanPath::Line:
      return "line";
    case ScanPath::Portable:
      return "portable";
    case ScanPath::Avx2:
      return "avx2";
    case ScanPath::Avx512:
      return "avx512";
  }
  return "line";
}

bool ProcessorRuns(ScanPath path) {
  switch (path) {
    case ScanPath::Line:
    case ScanPath::Portable:
      return true;
    case ScanPath::Avx2:
      return Features().avx2;
    case ScanPath::Avx512:
      return Features().avx512;
  }
  return false;
}

ScanPath FastestScanPath() {
  if (ProcessorRuns(ScanPath::Avx512)) return ScanPath::Avx512;
  if (ProcessorRuns(ScanPath::Avx2)) return ScanPath::Avx2;
  // Portable is never picked here, only by name.
  return ScanPath::Line;
}

ScanPathChoice ChooseScanPath(const char* setting) {
  ScanPathChoice choice{FastestScanPath(), {}};
  // Unset and empty both mean no preference, so neither is refused.
  if (setting == nullptr || *setting == '\0') return choice;
  const std::string_view named(setting);
  std::string runs;
  for (ScanPath path : kScanPaths) {
    if (!ProcessorRuns(path)) continue;
    if (!runs.empty()) runs += ", ";
    runs += ScanPathName(path);
  }
  for (ScanPath path : kScanPaths) {
    // The match is exact, so "AVX2" ends as not a scan path.
    if (named != ScanPathName(path)) continue;
    if (ProcessorRuns(path)) return ScanPathChoice{path, {}};
    // With AVX2 but no AVX-512, "avx512" lands here and choice keeps Avx2.
    choice.refusal = std::string(kScanPathVariable) + "=" + std::string(named) +
                     ": this processor cannot run that scan path (it runs " + runs + ")";
    return choice;
  }
  choice.refusal = std::string(kScanPathVariable) + "=" + std::string(named) +
                   ": not a scan path (line, portable, avx2 or avx512)";
  return choice;
}

}  // namespace kestra
