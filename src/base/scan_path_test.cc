/*
 * Checks how a setting is turned into a scan path, asking ProcessorRuns for the expected outcome
 * so that the cases hold on processors with and without vector instructions. The settings are
 * passed straight to ChooseScanPath, so the tests set no environment variable.
 */
#include "base/scan_path.h"

#include <gtest/gtest.h>

#include <string>

namespace kestra {
namespace {

TEST(ScanPathTest, UnsetOrEmptyTakesTheFastestPathTheProcessorRuns) {
  for (const char* setting : {static_cast<const char*>(nullptr), ""}) {
    const ScanPathChoice choice = ChooseScanPath(setting);
    EXPECT_EQ(choice.path, FastestScanPath());
    EXPECT_EQ(choice.refusal, "");
  }
  EXPECT_TRUE(ProcessorRuns(FastestScanPath()));
  EXPECT_NE(FastestScanPath(), ScanPath::Portable);
  EXPECT_TRUE(ProcessorRuns(ScanPath::Line));
  EXPECT_TRUE(ProcessorRuns(ScanPath::Portable));
  // AVX-512 comes only with AVX2.
  EXPECT_TRUE(!ProcessorRuns(ScanPath::Avx512) || ProcessorRuns(ScanPath::Avx2));
}

TEST(ScanPathTest, EveryPathIsTakenByItsNameOrRefusedWhenTheProcessorLacksIt) {
  for (ScanPath path : kScanPaths) {
    const std::string name(ScanPathName(path));
    const ScanPathChoice choice = ChooseScanPath(name.c_str());
    if (ProcessorRuns(path)) {
      EXPECT_EQ(choice.path, path) << name;
      EXPECT_EQ(choice.refusal, "") << name;
    } else {
      // Position 0 means the refusal starts with this text. The names after portable vary with the
      // processor and are left out of the comparison.
      EXPECT_EQ(choice.refusal.find("KESTRA_SCAN_PATH=" + name +
                                    ": this processor cannot run that scan path (it runs line, "
                                    "portable"),
                0u)
          << choice.refusal;
    }
  }
}

TEST(ScanPathTest, ANameThatIsNoPathIsRefused) {
  // Names must match whole and in lower case: "line " carries a blank and "avx" is just the start
  // of two names.
  for (const char* setting : {"AVX2", "sse2", "line ", "avx", "0"}) {
    EXPECT_EQ(ChooseScanPath(setting).refusal,
              std::string("KESTRA_SCAN_PATH=") + setting +
                  ": not a scan path (line, portable, avx2 or avx512)");
  }
}

}  // namespace
}  // namespace kestra
