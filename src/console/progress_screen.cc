// Placeholder bodies until the console lands.
#include "console/progress_screen.h"

namespace kestra {

void ProgressScreen::ClearConsole(int, int) {}
void ProgressScreen::PaintScreen() {}
void ProgressScreen::ShowPhaseLabel(ScreenPhase, std::string_view) {}
void ProgressScreen::TickSpinner(ScreenPhase) {}
void ProgressScreen::MarkPhaseDone(ScreenPhase) {}
void ProgressScreen::ResetSpinner(ScreenPhase) {}
void ProgressScreen::ShowClosingScreen() {}

}  // namespace kestra
