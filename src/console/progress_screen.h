// The progress screen: banner, backdrop, window, the four phase rows with their spinners,
// and the closing window, drawn on the 80 x 25 console.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string_view>

#include "console/console.h"

namespace kestra {

enum class ScreenPhase { ConfigurationPhase, ExclusionPhase, LogPhase, ReportPhase };

class ConsoleView;

class ProgressScreen {
 public:
  // The screen as a model only: nothing is drawn and the closing window takes no pauses.
  ProgressScreen();
  // Shows the model on terminal (when not null) and takes the closing pauses there.
  explicit ProgressScreen(std::unique_ptr<ConsoleView> terminal);
  ~ProgressScreen();
  ProgressScreen(const ProgressScreen&) = delete;
  ProgressScreen& operator=(const ProgressScreen&) = delete;

  // Clears the screen, sets the colour pair, clears the screen again.
  void ClearConsole(int foreground, int background);
  // Paints banner, backdrop and the progress window.
  void PaintScreen();
  // Writes the phase label and its parentheses, then turns the phase's spinner once.
  // detail is the log extension for LogPhase and the report path for ReportPhase. A label too
  // long to end before the parentheses keeps its start and its file's name with "..." between
  // them, so that it stays inside the window.
  void ShowPhaseLabel(ScreenPhase phase, std::string_view detail = {});
  // Advances the phase's spinner one step. Called about once per line: one cell changes.
  void TickSpinner(ScreenPhase phase);
  // count steps at once: the same cells, and the terminal brought up to date at the same ticks
  // as count calls of TickSpinner(phase) would.
  void TickSpinner(ScreenPhase phase, uint64_t count);
  // Shows an asterisk where the spinner was.
  void MarkPhaseDone(ScreenPhase phase);
  // Sets the counter serving the phase back to 0; nothing is shown.
  void ResetSpinner(ScreenPhase phase);
  // Pauses, paints the closing window, pauses again (no pauses without a terminal).
  // A stop signal during a pause throws RunStopped.
  void ShowClosingScreen();

  // Brings the terminal up to date before work that may keep the run a while: at once when the
  // run is about to wait for a slow file (so the latest state stays shown while it waits),
  // otherwise when a frame is due. Nothing without a terminal.
  void DrawBeforeWait(bool waiting);

  // The console as the screen has written it.
  const Console& console() const { return console_; }
  // Whether the screen is shown on a terminal.
  bool HasTerminal() const { return terminal_ != nullptr; }

 private:
  void WriteLine(int row, int column, std::string_view text);
  void PaintWindow(int foreground, int background);
  void Draw();
  void DrawIfDue();

  Console console_;
  std::array<int, 3> spinnerCounters_{};
  std::unique_ptr<ConsoleView> terminal_;
  int ticksUntilClockCheck_ = 0;
  std::chrono::steady_clock::time_point lastDraw_;
};

}  // namespace kestra
