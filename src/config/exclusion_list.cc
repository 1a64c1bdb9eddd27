// Reading the exclusion list.
#include "config/exclusion_list.h"

#include "base/file_names.h"
#include "console/progress_screen.h"
#include "textio/channel_table.h"

namespace kestra {

namespace {

// The screen shows the phase label again after storing entries 1 to 9 and 11 to 18.
constexpr bool ShowsLabelAfter(int stored) {
  return (stored >= 1 && stored <= 9) || (stored >= 11 && stored <= 18);
}

}  // namespace

ExclusionTable ReadExclusionList(ChannelTable& channels, ProgressScreen& screen,
                                 ArmedExit& armedExit) {
  ExclusionTable table;
  ArmExit(armedExit, FailureExit::ExcNotFound);
  FieldReader& file = channels.OpenForInput(kInputChannel, kExclusionFileName);
  file.AcceptEditorLineEnds();
  int stored = 0;
  for (;;) {
    const std::string_view field = file.ReadField();
    if (field.empty()) break;
    if (stored > 0 || field.front() != '*') {
      std::string& entry = table[static_cast<size_t>(stored++)];
      entry = "(Area ";
      entry += field;
      entry += ')';
      if (ShowsLabelAfter(stored)) screen.ShowPhaseLabel(ScreenPhase::ExclusionPhase);
      if (stored == kExclusionCount) break;
    }
    if (file.AtEnd()) break;
  }
  screen.MarkPhaseDone(ScreenPhase::ExclusionPhase);
  channels.CloseAll();
  screen.ResetSpinner(ScreenPhase::ExclusionPhase);
  return table;
}

}  // namespace kestra
