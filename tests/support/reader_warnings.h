// Test support for the two readers' tests: a file written into a scratch directory, read there by
// its reader, and the warnings the reader gave.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/run_failure.h"
#include "config/warnings.h"
#include "console/progress_screen.h"
#include "support/scratch_directory.h"
#include "textio/channel_table.h"

namespace kestra {

// The warnings that read (ReadExclusionList or ReadConfiguration) gives for a file fileName
// holding bytes, as "line N: text", one per string; {"<fail>"} when the reading fails.
template <typename Reader>
std::vector<std::string> WarningLinesOf(std::string_view fileName, std::string_view bytes,
                                        Reader read) {
  testing::ScratchDirectory dir;
  dir.Write(fileName, bytes);
  ChannelTable channels(dir.path());
  ProgressScreen screen;
  ArmedExit armedExit;
  Warnings warnings;
  try {
    read(channels, screen, armedExit, warnings);
  } catch (const RunFailure&) {
    return {"<fail>"};
  }
  std::vector<std::string> lines;
  for (const Warning& warning : warnings) {
    EXPECT_EQ(warning.file, fileName);
    lines.push_back("line " + std::to_string(warning.line) + ": " + warning.text);
  }
  return lines;
}

}  // namespace kestra
