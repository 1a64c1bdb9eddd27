// The progress screen.
#include "console/progress_screen.h"

#include <algorithm>
#include <string>

#include "base/box_drawing.h"
#include "base/file_names.h"
#include "base/text_colour.h"
#include "console/console_view.h"
#include "console/pause.h"
#include "settings.h"

namespace kestra {

namespace {

using std::chrono::steady_clock;

// The layout's frames: the banner boxes in double lines, the window with double top and bottom
// edges and single sides.
constexpr char kShade = box::kShade;
constexpr char kSingleVertical = box::kSingleVertical;
constexpr char kWindowTopRight = box::kDownSingleLeftDouble;
constexpr char kDoubleVertical = box::kDoubleVertical;
constexpr char kBannerTopRight = box::kDoubleDownLeft;
constexpr char kBannerBottomRight = box::kDoubleUpLeft;
constexpr char kWindowBottomRight = box::kUpSingleLeftDouble;
constexpr char kBannerBottomLeft = box::kDoubleUpRight;
constexpr char kBannerTopLeft = box::kDoubleDownRight;
constexpr char kDoubleHorizontal = box::kDoubleHorizontal;
constexpr char kWindowBottomLeft = box::kUpSingleRightDouble;
constexpr char kWindowTopLeft = box::kDownSingleRightDouble;
constexpr char kBlank = box::kBlank;

constexpr std::string_view kSpinnerGlyphs = "-\\|/";
constexpr std::string_view kThankYou = "Thank You For Using KESTRA";

// The terminal is brought up to date at most this often while the run works, and the clock is
// read only every kTicksPerClockCheck spinner ticks, so a tick costs a few stores.
constexpr steady_clock::duration kFrameInterval = std::chrono::milliseconds(33);
constexpr int kTicksPerClockCheck = 512;

std::string Repeat(char byte, int count) {
  return std::string(static_cast<std::size_t>(count), byte);
}

std::string Byte(char byte) { return Repeat(byte, 1); }

// One row of the phase window: a blank, the left edge, 59 fill bytes, the right edge, a blank.
// Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about operator+ on a string
// literal and a temporary string.
std::string WindowRow(char left, char fill, char right) {
  std::string row(1, ' ');
  row.append(1, left).append(59, fill).append(1, right).append(1, ' ');
  return row;
}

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

// The labels end a blank before the parenthesis in column 65: a report label of at most 52
// characters (centred, it starts in column 12 at the earliest), a log label from column 28 of
// at most 36.
constexpr std::size_t kReportLabelRoom = 52;
constexpr std::size_t kLogLabelRoom = 36;
constexpr std::string_view kCut = "...";

// label, or when it is longer than room, its start, "...", and its end from nameStart (the
// file's name) on; a name too long for that keeps as much of its end as the start does of the
// label.
std::string ShortenedLabel(std::string_view label, std::size_t nameStart, std::size_t room) {
  if (label.size() <= room) return std::string(label);
  const std::size_t keep = room - kCut.size();
  std::size_t tail = label.size() - nameStart;
  if (tail > keep / 2) tail = keep / 2;
  std::string shortened(label.substr(0, keep - tail));
  shortened.append(kCut).append(label.substr(label.size() - tail));
  return shortened;
}

}  // namespace

ProgressScreen::ProgressScreen() = default;

ProgressScreen::ProgressScreen(std::unique_ptr<ConsoleView> terminal)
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

  console_.SetColours(pc::kGreen, pc::kGreen);
  for (int row : {1, 2, 3, 4, 5, 21, 22, 23}) WriteLine(row, 1, blanks);

  console_.SetColours(pc::kYellow, pc::kGreen);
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

  console_.SetColours(pc::kWhite, pc::kGreen);
  WriteLine(3, 10, settings::bannerCreditLine1);
  WriteLine(22, 7, settings::bannerCreditLine2);

  console_.SetColours(pc::kGreen, pc::kBlack);
  const std::string backdrop = Repeat(kShade, 79);
  for (int row = 6; row <= 20; ++row) WriteLine(row, 1, backdrop);

  PaintWindow(pc::kBlack, pc::kLightGrey);
  if (terminal_ != nullptr) DrawIfDue();
}

void ProgressScreen::ShowPhaseLabel(ScreenPhase phase, std::string_view detail) {
  const int row = PhaseRow(phase);
  if (phase == ScreenPhase::ReportPhase) {
    std::string full = "Writing ";
    full += detail;
    full += kReportExtension;
    // The report's own name is what follows the last directory of its path.
    const std::size_t separator = detail.find_last_of("\\/:");
    const std::size_t nameStart = full.size() - kReportExtension.size() - detail.size() +
                                  (separator == std::string_view::npos ? 0 : separator);
    const std::string label = ShortenedLabel(full, nameStart, kReportLabelRoom);
    console_.SetColours(pc::kBlack, pc::kLightGrey);
    console_.MoveCursor(row, 12);
    console_.PrintTab(ReportLabelColumn(label.size()));
    console_.PrintText(label);
  } else {
    std::string label = "Reading ";
    if (phase == ScreenPhase::LogPhase) {
      const std::size_t nameStart = label.size();
      label += kActivityLogPrefix;
      label += detail;
      label = ShortenedLabel(label, nameStart, kLogLabelRoom);
    } else {
      label +=
          phase == ScreenPhase::ConfigurationPhase ? kConfigurationFileName : kExclusionFileName;
    }
    console_.SetColours(pc::kBlue, pc::kLightGrey);
    console_.MoveCursor(row, 28);
    console_.PrintText(label);
  }
  console_.SetColours(pc::kBlue, pc::kLightGrey);
  WriteLine(row, 65, "( )");
  TickSpinner(phase);
  if (terminal_ != nullptr) DrawIfDue();
}

void ProgressScreen::TickSpinner(ScreenPhase phase) {
  int& counter = spinnerCounters_[CounterIndex(phase)];
  counter = counter == 4 ? 1 : counter + 1;
  // One byte in column 66 always fits, so the text item is written without the fit test.
  console_.SetColours(pc::kRed, pc::kLightGrey);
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
  console_.SetColours(pc::kRed, pc::kLightGrey);
  WriteLine(PhaseRow(phase), 66, "*");
  if (terminal_ != nullptr) DrawIfDue();
}

void ProgressScreen::DrawBeforeWait(bool waiting) {
  if (terminal_ == nullptr) return;
  if (waiting) {
    Draw();
  } else {
    DrawIfDue();
  }
}

void ProgressScreen::ResetSpinner(ScreenPhase phase) { spinnerCounters_[CounterIndex(phase)] = 0; }

void ProgressScreen::ShowClosingScreen() {
  const steady_clock::time_point begun = steady_clock::now();
  if (terminal_ != nullptr) PauseUntilPast(begun + std::chrono::seconds(3), [this] { Draw(); });
  PaintWindow(pc::kBlue, pc::kCyan);
  console_.SetColours(pc::kBlack, pc::kCyan);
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
  const std::string top = WindowRow(kWindowTopLeft, kDoubleHorizontal, kWindowTopRight);
  const std::string middle = WindowRow(kSingleVertical, ' ', kSingleVertical);
  const std::string bottom = WindowRow(kWindowBottomLeft, kDoubleHorizontal, kWindowBottomRight);
  const std::string shadow = Repeat(kShade, 2);

  console_.SetColours(foreground, background);
  WriteLine(9, 10, top);
  for (int row = 10; row <= 17; ++row) {
    console_.SetColours(foreground, background);
    console_.MoveCursor(row, 10);
    console_.PrintText(row == 17 ? bottom : middle);
    console_.SetColours(pc::kBlack, pc::kGreen);
    console_.PrintText(shadow);
    console_.NewLine();
  }
  console_.SetColours(pc::kBlack, pc::kGreen);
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
