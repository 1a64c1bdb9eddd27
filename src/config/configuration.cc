// Reading the configuration file.
#include "config/configuration.h"

#include "run/run.h"
#include "run/run_failure.h"

namespace kestra {

void ReadConfiguration(Run& run) {
  RunState& state = run.state;
  ProgressScreen& screen = run.screen;
  ArmExit(state, FailureExit::DatNotFound);
  FieldReader& file = run.channels.OpenForInput(kInputChannel, kConfigurationFileName);
  screen.ShowPhaseLabel(ScreenPhase::ConfigurationPhase);
  screen.TickSpinner(ScreenPhase::ConfigurationPhase);

  ArmExit(state, FailureExit::DatMissingPath);
  state.reportPath = file.ReadLine();
  if (!state.reportPath.empty() && state.reportPath.front() == '0') {
    throw RunFailure(kInputChannel, kConfigurationFileName, "the report path begins with 0");
  }

  ArmExit(state, FailureExit::DatMissingExtensions);
  for (std::string& slot : state.logSlots) {
    screen.TickSpinner(ScreenPhase::ConfigurationPhase);
    slot = file.ReadField();
    if (file.AtEnd()) break;
  }
  screen.MarkPhaseDone(ScreenPhase::ConfigurationPhase);
  run.channels.CloseChannel(kInputChannel);
}

}  // namespace kestra
