// Fault tests: a scratch BBS directory with kestra's files, run by the built binary.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "faults/bbs_files.h"
#include "faults/kestra_process.h"
#include "support/scratch_directory.h"

namespace kestra::faults {

// The example caller and upload every test log starts with, and its report line.
extern const std::string kFirstLog;
extern const std::string kFirstLogReportLine;

class BbsDirectory : public kestra::testing::ScratchDirectory {
 public:
  // KESTRA.EXC excluding area 9, KESTRA.DAT naming NEWUP and the given extensions.
  void WriteConfiguration(std::string_view extensions);
  // Runs kestra here to its end, at the fault tests' clock (clock()).
  ProcessResult Run(ErrorOutput errorOutput = ErrorOutput::Captured,
                    const Invocation& invocation = {});
  const RunClock& clock() const { return clock_; }
  // The names beside name (in the directory, or in its subdirectory under) that begin with it
  // and a dot: the temporary files of a report being written, or left behind by a killed run.
  std::vector<std::string> FilesBeside(std::string_view name, std::string_view under = {}) const;

 private:
  RunClock clock_;
};

// The report of a finished run: header, body, the footer's rule and total, and the final
// "@PAUSE@" line. Empty when it is so, else what is wrong.
std::string CheckFinishedReport(std::string_view report, std::string_view body, uint64_t total,
                                const RunClock& clock);

// The body of a report without uploads.
std::string NoUploadsBody();

}  // namespace kestra::faults
