// The ways the call scan can read an activity log, which of them this processor runs, and the
// one a process uses: the fastest it runs, unless KESTRA_SCAN_PATH names another.
#pragma once

#include <string>
#include <string_view>

namespace kestra {

// Line reads and examines every line in turn by the byte rules, the plain model of the scan;
// the others classify the log 64 bytes at a time and walk only the lines that may matter, with
// plain C++ (Portable) or with the AVX2 or AVX-512 (BW) instructions.
enum class ScanPath { Line, Portable, Avx2, Avx512 };

inline constexpr ScanPath kScanPaths[] = {ScanPath::Line, ScanPath::Portable, ScanPath::Avx2,
                                          ScanPath::Avx512};

// The environment variable that forces a path, for tests, measurements and bug reports.
inline constexpr char kScanPathVariable[] = "KESTRA_SCAN_PATH";

// "line", "portable", "avx2" or "avx512": the path's name in KESTRA_SCAN_PATH and in --version.
std::string_view ScanPathName(ScanPath path);

// Whether this processor runs path. Line and Portable run everywhere; Avx2 needs an x86-64
// processor with AVX2, BMI1 and POPCNT, and Avx512 AVX-512 F and BW besides. The processor is
// asked once.
bool ProcessorRuns(ScanPath path);

// The fastest path this processor runs: Avx512, else Avx2, else Line (without a vector unit the
// portable classifier is slower than reading line by line).
ScanPath FastestScanPath();

// The path for setting, the value of KESTRA_SCAN_PATH (nullptr when it is not set): the path it
// names, or the fastest when it is unset or empty. refusal is empty, or says why the setting
// cannot be used: it names no path, or a path this processor does not run.
struct ScanPathChoice {
  ScanPath path = ScanPath::Line;
  std::string refusal;
};
ScanPathChoice ChooseScanPath(const char* setting);

}  // namespace kestra
