// Reading the exclusion list.
#include "config/exclusion_list.h"

#include <string>

#include "run/run.h"

namespace kestra {

namespace {

// The screen shows the phase label again after storing entries 1 to 9 and 11 to 18.
constexpr bool ShowsLabelAfter(int stored) {
  return (stored >= 1 && stored <= 9) || (stored >= 11 && stored <= 18);
}

}  // namespace

void ReadExclusionList(Run& run) {
  RunState& state = run.state;
  ArmExit(state, FailureExit::ExcNotFound);
  FieldReader& file = run.channels.OpenForInput(kInputChannel, kExclusionFileName);
  int stored = 0;
  for (;;) {
    const std::string_view field = file.ReadField();
    if (field.empty()) break;
    if (stored > 0 || field.front() != '*') {
      std::string& entry = state.exclusionTable[static_cast<size_t>(stored++)];
      entry = "(Area ";
      entry += field;
      entry += ')';
      if (ShowsLabelAfter(stored)) run.screen.ShowPhaseLabel(ScreenPhase::ExclusionPhase);
      if (stored == kExclusionCount) break;
    }
    if (file.AtEnd()) break;
  }
  run.screen.MarkPhaseDone(ScreenPhase::ExclusionPhase);
  run.channels.CloseAll();
  run.screen.ResetSpinner(ScreenPhase::ExclusionPhase);
}

}  // namespace kestra
