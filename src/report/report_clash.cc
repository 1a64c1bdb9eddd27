// The report against the run's own files.
#include "report/report_clash.h"

#include <string>
#include <vector>

#include "base/file_names.h"
#include "base/run_failure.h"
#include "textio/channel_table.h"

namespace kestra {

void RefuseReportOverRunFiles(const ChannelTable& channels, const Configuration& configuration) {
  // Built the same way as the name BeginReport opens, so the check is made on the file that would
  // really be replaced.
  const std::string report = configuration.reportPath + std::string(kReportExtension);
  std::vector<std::string> inputs = {std::string(kConfigurationFileName),
                                     std::string(kExclusionFileName)};
  for (size_t slot = 0; slot < configuration.logSlots.size(); ++slot) {
    const std::string& extension = configuration.logSlots[slot];
    // Slot 0 is checked even when empty, as "ACTIVITY.". Later empty slots are skipped without
    // ending the loop: "001", "", "BBS" checks ACTIVITY.001 and ACTIVITY.BBS.
    if (slot == 0 || !extension.empty()) {
      inputs.push_back(std::string(kActivityLogPrefix) + extension);
    }
  }
  for (const std::string& input : inputs) {
    // Comparing the strings would not do, since links, letter case and ".." can give one file two
    // names.
    if (channels.NameOneFile(report, input)) {
      throw RunFailure(kReportChannel, report,
                       "would replace '" + input + "', an input of this run");
    }
  }
  if (channels.NameOneFile(report, kErrorLogName)) {
    throw RunFailure(kReportChannel, report,
                     "would replace '" + std::string(kErrorLogName) + "', the error log");
  }
}

}  // namespace kestra
