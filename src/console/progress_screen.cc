// The progress screen.
#include "console/progress_screen.h"

#include <algorithm>
#include <string>

#include "console/pause.h"
#include "console/terminal.h"
#include "settings.h"

namespace kestra {

namespace {

using std::chrono::steady_clock;

// Code page 437 bytes of the layout.
constexpr unsigned char kShade = 178;
constexpr unsigned char kSingleVertical = 179;
constexpr unsigned char kWindowTopRight = 184;
constexpr unsigned char kDoubleVertical = 186;
constexpr unsigned char kBannerTopRight = 187;
constexpr unsigned char kBannerBottomRight = 188;
constexpr unsigned char kWindowBottomRight = 190;
constexpr unsigned char kBannerBottomLeft = 200;
constexpr unsigned char kBannerTopLeft = 201;
constexpr unsigned char kDoubleHorizontal = 205;
constexpr unsigned char kWindowBottomLeft = 212;
constexpr unsigned char kWindowTopLeft = 213;
constexpr unsigned char kBlank = 255;

constexpr std::string_view kSpinnerGlyphs = "-\\|/";
constexpr std::string_view kThankYou = "Thank You For Using KESTRA";

// The terminal is brought up to date at most this often while the run works, and the clock is
// read only every kTicksPerClockCheck spinner ticks, so a tick costs a few stores.
constexpr steady_clock::duration kFrameInterval = std::chrono::milliseconds(33);
constexpr int kTicksPerClockCheck = 512;

std::string Repeat(unsigned char byte, int count) {
  return std::string(static_cast<std::size_t>(count), static_cast<char>(byte));
}

std::string Byte(unsigned char byte) { return Repeat(byte, 1); }

int PhaseRow(ScreenPhase phase) {
  switch (phase) {
    case ScreenPhase::ConfigurationPhase:
      return 10;
    case ScreenPhase::ExclusionPhase:
      return 12;
    case ScreenPhase::LogPhase:
      return 14;
    case ScreenPhase::ReportPhase:
      return 16;
  }
  return 16;
}

// The configuration and exclusion phases share one counter.
int CounterIndex(ScreenPhase phase) {
  switch (phase) {
    case ScreenPhase::ConfigurationPhase:
    case ScreenPhase::ExclusionPhase:
      return 0;
    case ScreenPhase::LogPhase:
      return 1;
    case ScreenPhase::ReportPhase:
      return 2;
  }
  return 2;
}

// 38 - length / 2, rounded to the nearest whole number with halves to the even neighbour,
// worked in twice the units so that no rounding mode is involved.
int ReportLabelColumn(std::size_t length) {
  const long long twice = 76 - static_cast<long long>(length);
  const long long below = (twice - (twice & 1)) / 2;  // floor of twice / 2
  const long long column = (twice & 1) == 0 || below % 2 == 0 ? below : below + 1;
  return static_cast<int>(column < 0 ? 0 : column);
}

}  // namespace

ProgressScreen::ProgressScreen() = default;

ProgressScreen::ProgressScreen(std::unique_ptr<Terminal> terminal)
    : terminal_(std::move(terminal)) {}

ProgressScreen::~ProgressScreen() = default;

void ProgressScreen::ClearConsole(int foreground, int background) {
  console_.ClearScreen();
  console_.SetColours(foreground, background);
  console_.ClearScreen();
  if (terminal_ != nullptr) Draw();
}

void ProgressScreen::PaintScreen() {
  const std::string blanks = Repeat(kBlank, 79);
  const std::string top =
      Byte(kBannerTopLeft) + Repeat(kDoubleHorizontal, 77) + Byte(kBannerTopRight);
  const std::string side = Byte(kDoubleVertical);
  const std::string bottom =
      Byte(kBannerBottomLeft) + Repeat(kDoubleHorizontal, 77) + Byte(kBannerBottomRight);

  console_.SetColours(2, 2);
  for (int row : {1, 2, 3, 4, 5, 21, 22, 23}) WriteLine(row, 1, blanks);

  console_.SetColours(14, 2);
  for (int first : {1, 21}) {
    const int last = first + (first == 1 ? 4 : 2);
    WriteLine(first, 1, top);
    for (int row = first + 1; row < last; ++row) {
      console_.MoveCursor(row, 1);
      console_.PrintText(side);
      WriteLine(row, 79, side);
    }
    WriteLine(last, 1, bottom);
  }

  console_.SetColours(15, 2);
  WriteLine(3, 10, settings::bannerCreditLine1);
  WriteLine(22, 7, settings::bannerCreditLine2);

  console_.SetColours(2, 0);
  const std::string backdrop = Repeat(kShade, 79);
  for (int row = 6; row <= 20; ++row) WriteLine(row, 1, backdrop);

  PaintWindow(0, 7);
  if (terminal_ != nullptr) DrawIfDue();
}

void ProgressScreen::ShowPhaseLabel(ScreenPhase phase, std::string_view detail) {
  const int row = PhaseRow(phase);
  if (phase == ScreenPhase::ReportPhase) {
    std::string label = "Writing ";
    label += detail;
    label += ".BBS";
    console_.SetColours(0, 7);
    console_.MoveCursor(row, 12);
    console_.PrintTab(ReportLabelColumn(label.size()));
    console_.PrintText(label);
  } else {
    std::string label;
    if (phase == ScreenPhase::LogPhase) {
      label = "Reading ACTIVITY.";
      label += detail;
    } else {
      label =
          phase == ScreenPhase::ConfigurationPhase ? "Reading KESTRA.DAT" : "Reading KESTRA.EXC";
    }
    console_.SetColours(1, 7);
    console_.MoveCursor(row, 28);
    console_.PrintText(label);
  }
  console_.SetColours(1, 7);
  WriteLine(row, 65, "( )");
  TickSpinner(phase);
  if (terminal_ != nullptr) DrawIfDue();
}

void ProgressScreen::TickSpinner(ScreenPhase phase) {
  int& counter = spinnerCounters_[CounterIndex(phase)];
  counter = counter == 4 ? 1 : counter + 1;
  // One byte in column 66 always fits, so the text item is written without the fit test.
  console_.SetColours(4, 7);
  console_.MoveCursor(PhaseRow(phase), 66);
  console_.WriteAtCursor(kSpinnerGlyphs[counter - 1]);
  console_.NewLine();
  if (terminal_ != nullptr && --ticksUntilClockCheck_ <= 0) DrawIfDue();
}

void ProgressScreen::TickSpinner(ScreenPhase phase, uint64_t count) {
  int& counter = spinnerCounters_[CounterIndex(phase)];
  while (count > 0) {
    // The ticks up to the next clock check (all of them without a terminal) show only the last.
    uint64_t steps = count;
    if (terminal_ != nullptr) {
      steps = std::min(count, static_cast<uint64_t>(std::max(ticksUntilClockCheck_, 1)));
    }
    counter = static_cast<int>((static_cast<uint64_t>(counter) + steps - 1) % 4) + 1;
    console_.SetColours(4, 7);
    console_.MoveCursor(PhaseRow(phase), 66);
    console_.WriteAtCursor(kSpinnerGlyphs[counter - 1]);
    console_.NewLine();
    count -= steps;
    if (terminal_ != nullptr) {
      ticksUntilClockCheck_ -= static_cast<int>(steps);
      if (ticksUntilClockCheck_ <= 0) DrawIfDue();
    }
  }
}

void ProgressScreen::MarkPhaseDone(ScreenPhase phase) {
  console_.SetColours(4, 7);
  WriteLine(PhaseRow(phase), 66, "*");
  if (terminal_ != nullptr) DrawIfDue();
}

void ProgressScreen::ResetSpinner(ScreenPhase phase) { spinnerCounters_[CounterIndex(phase)] = 0; }

void ProgressScreen::ShowClosingScreen() {
  const steady_clock::time_point begun = steady_clock::now();
  if (terminal_ != nullptr) PauseUntilPast(begun + std::chrono::seconds(3), [this] { Draw(); });
  PaintWindow(1, 3);
  console_.SetColours(0, 3);
  WriteLine(13, 27, kThankYou);
  if (terminal_ != nullptr) {
    PauseUntilPast(steady_clock::now() + std::chrono::seconds(2), [this] { Draw(); });
  }
}

void ProgressScreen::WriteLine(int row, int column, std::string_view text) {
  console_.MoveCursor(row, column);
  console_.PrintText(text);
  console_.NewLine();
}

// The window frame on rows 9 to 17 from column 10 (its lines in columns 11 and 71), the right
// shadow in columns 73 and 74 of rows 10 to 17 and the bottom shadow on row 18.
void ProgressScreen::PaintWindow(int foreground, int background) {
  const std::string top =
      " " + Byte(kWindowTopLeft) + Repeat(kDoubleHorizontal, 59) + Byte(kWindowTopRight) + " ";
  const std::string middle =
      " " + Byte(kSingleVertical) + std::string(59, ' ') + Byte(kSingleVertical) + " ";
  const std::string bottom = " " + Byte(kWindowBottomLeft) + Repeat(kDoubleHorizontal, 59) +
                             Byte(kWindowBottomRight) + " ";
  const std::string shadow = Repeat(kShade, 2);

  console_.SetColours(foreground, background);
  WriteLine(9, 10, top);
  for (int row = 10; row <= 17; ++row) {
    console_.SetColours(foreground, background);
    console_.MoveCursor(row, 10);
    console_.PrintText(row == 17 ? bottom : middle);
    console_.SetColours(0, 2);
    console_.PrintText(shadow);
    console_.NewLine();
  }
  console_.SetColours(0, 2);
  WriteLine(18, 12, Repeat(kShade, 63));
}

void ProgressScreen::Draw() {
  terminal_->Draw(console_);
  lastDraw_ = steady_clock::now();
}

void ProgressScreen::DrawIfDue() {
  ticksUntilClockCheck_ = kTicksPerClockCheck;
  if (steady_clock::now() - lastDraw_ >= kFrameInterval) Draw();
}

}  // namespace kestra
