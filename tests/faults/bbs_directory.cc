// The scratch BBS directory of the fault tests.
#include "faults/bbs_directory.h"

#include "support/report_oracle.h"

namespace kestra::faults {

// The upload goes to area 3, not to the area 9 that WriteConfiguration excludes, so a finished run
// is expected to list it as kFirstLogReportLine; file and caller must stay the same in both.
const std::string kFirstLog =
    "Wildcat! activity log, node 1\r\n" +
    LogCall("JANE Q DOE", {"08:15 Read message 1023", LogUploadLine("GAMES12.ZIP", 3)});
const std::string kFirstLogReportLine = ReportUploadLine("GAMES12.ZIP", "JANE Q DOE", "JANE");

void BbsDirectory::WriteConfiguration(std::string_view extensions) {
  Write("KESTRA.EXC", "* private areas\r\n9\r\n");
  Write("KESTRA.DAT", "NEWUP\r\n" + std::string(extensions) + "\r\n");
}

ProcessResult BbsDirectory::Run(ErrorOutput errorOutput, const Invocation& invocation) {
  ProcessResult result = RunKestra(path(), errorOutput, invocation);
  return result;
}

std::vector<std::string> BbsDirectory::FilesBeside(std::string_view name,
                                                   std::string_view under) const {
  std::vector<std::string> beside;
  // The dot keeps name itself out: for NEWUP.BBS the prefix is "NEWUP.BBS.", which
  // "NEWUP.BBS.x.tmp" begins with and the report's own name does not.
  const std::string prefix = std::string(name) + ".";
  for (const std::string& entry : Names(under)) {
    if (entry.starts_with(prefix)) beside.push_back(entry);
  }
  return beside;
}

std::string CheckFinishedReport(std::string_view report, std::string_view body, uint64_t total,
                                const RunClock& clock) {
  // The footer around the run's clock stamp, which the test cannot know.
  const std::string footer = testing::ReportFooter(total, "\x01");
  // The \x01 passed as the stamp marks where to cut the footer: the text before it must follow the
  // body directly, and the text after it must end the report. What lies between the two is not
  // compared.
  const std::string beforeStamp = footer.substr(0, footer.find('\x01'));
  const std::string afterStamp = footer.substr(footer.find('\x01') + 1);
  for (const std::string& date : clock.Dates()) {
    const std::string start = ReportHeader(date) + std::string(body) + beforeStamp;
    if (report.starts_with(start)) {
      if (!report.ends_with(afterStamp)) return "the report does not end its footer";
      return {};
    }
  }
  return "the report does not start with its header, the expected lines and the total " +
         std::to_string(total) + " (" + std::to_string(report.size()) + " bytes)";
}

std::string NoUploadsBody() { return testing::ReportNoUploads(); }

}  // namespace kestra::faults
