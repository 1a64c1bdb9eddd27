// Reading the configuration file.
#include "config/configuration.h"

#include "base/file_names.h"
#include "base/run_failure.h"
#include "console/progress_screen.h"
#include "textio/channel_table.h"

namespace kestra {

Configuration ReadConfiguration(ChannelTable& channels, ProgressScreen& screen,
                                ArmedExit& armedExit) {
  Configuration configuration;
  ArmExit(armedExit, FailureExit::DatNotFound);
  FieldReader& file = channels.OpenForInput(kInputChannel, kConfigurationFileName);
  file.AcceptEditorLineEnds();
  screen.ShowPhaseLabel(ScreenPhase::ConfigurationPhase);
  screen.TickSpinner(ScreenPhase::ConfigurationPhase);

  ArmExit(armedExit, FailureExit::DatMissingPath);
  configuration.reportPath = file.ReadLine();
  if (!configuration.reportPath.empty() && configuration.reportPath.front() == '0') {
    throw RunFailure(kInputChannel, file.name(), "the report path on line 1 begins with 0");
  }

  ArmExit(armedExit, FailureExit::DatMissingExtensions);
  for (std::string& slot : configuration.logSlots) {
    screen.TickSpinner(ScreenPhase::ConfigurationPhase);
    slot = file.ReadField();
    if (file.AtEnd()) break;
  }
  screen.MarkPhaseDone(ScreenPhase::ConfigurationPhase);
  channels.CloseChannel(kInputChannel);
  return configuration;
}

}  // namespace kestra
