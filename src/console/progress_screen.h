// The progress screen: banner, backdrop, window, the four phase rows with their spinners,
// and the closing window, drawn on the 80 x 25 console.
#pragma once

#include <string_view>

namespace kestra {

enum class ScreenPhase { ConfigurationPhase, ExclusionPhase, LogPhase, ReportPhase };

class ProgressScreen {
 public:
  // Clears the screen, sets the colour pair, clears the screen again.
  void ClearConsole(int foreground, int background);
  // Paints banner, backdrop and the progress window.
  void PaintScreen();
  // Writes the phase label and its parentheses, then turns the phase's spinner once.
  // detail is the log extension for LogPhase and the report path for ReportPhase.
  void ShowPhaseLabel(ScreenPhase phase, std::string_view detail = {});
  // Advances the phase's spinner one step. Called about once per line: one cell changes.
  void TickSpinner(ScreenPhase phase);
  // Shows an asterisk where the spinner was.
  void MarkPhaseDone(ScreenPhase phase);
  // Sets the counter serving the phase back to 0; nothing is shown.
  void ResetSpinner(ScreenPhase phase);
  // Pauses, paints the closing window, pauses again (no pauses without a terminal).
  void ShowClosingScreen();
};

}  // namespace kestra
