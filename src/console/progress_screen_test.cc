// Tests of the progress screen, read from its console model.
#include "console/progress_screen.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "console/console_view.h"
#include "default_settings.h"
#include "settings.h"

namespace kestra {
namespace {

// Reads a whole golden file as raw bytes; binary mode keeps its line ends and glyph bytes as
// stored. A file that cannot be opened gives an empty string, so a wrong KESTRA_CONSOLE_TESTDATA
// or a misspelt name shows up as a failed comparison with the dump, not as a read error.
std::string ReadTestData(const std::string& name) {
  std::ifstream file(std::string(KESTRA_CONSOLE_TESTDATA) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Glyph rows, an empty line, colour rows: the form of the golden screens in testdata/.
std::string Dump(const Console& console) {
  // ToString ends its last row with a line end too, so this single "\n" is what makes the empty
  // line between the glyphs and the colours.
  return console.ToString() + "\n" + console.ColoursToString();
}

// Returns the glyph bytes of columns first to last, counted from 1 with both ends included;
// colours are left out. When last is below first the result is empty, which is what an empty
// banner text needs.
std::string RowBytes(const Console& console, int row, int first, int last) {
  std::string bytes;
  for (int column = first; column <= last; ++column) {
    bytes += static_cast<char>(console.Cell(row, column).glyph);
  }
  return bytes;
}

std::string Repeated(const std::string& text, int count) {
  std::string result;
  for (int i = 0; i < count; ++i) result += text;
  return result;
}

// The screen as the run leaves it at start-up: cleared black, painted.
void Paint(ProgressScreen& screen) {
  // Colours 11 on 0 stay visible after painting in the cells that PaintScreen leaves alone: column
  // 80 and rows 24 and 25, which the layout test expects as spaces in that pair.
  screen.ClearConsole(11, 0);
  screen.PaintScreen();
}

// The calls of a normal run up to the closing window, one log with a few lines.
void RunUpToTheClosing(ProgressScreen& screen) {
  // Leaves a label and an asterisk in all four phase rows, so that the closing tests can tell
  // whether the closing window really covers them. Callers add ShowClosingScreen themselves.
  Paint(screen);
  screen.ShowPhaseLabel(ScreenPhase::ExclusionPhase);
  screen.ShowPhaseLabel(ScreenPhase::ExclusionPhase);
  screen.MarkPhaseDone(ScreenPhase::ExclusionPhase);
  // The exclusion and configuration phases share one counter. The two exclusion labels have moved
  // it two steps, so without the reset the configuration spinner would begin at '|' instead of
  // '-'.
  screen.ResetSpinner(ScreenPhase::ExclusionPhase);
  screen.ShowPhaseLabel(ScreenPhase::ConfigurationPhase);
  screen.TickSpinner(ScreenPhase::ConfigurationPhase);
  screen.TickSpinner(ScreenPhase::ConfigurationPhase);
  screen.MarkPhaseDone(ScreenPhase::ConfigurationPhase);
  screen.ShowPhaseLabel(ScreenPhase::ReportPhase, "C:\\BBS\\DAYS");
  screen.ShowPhaseLabel(ScreenPhase::LogPhase, "1");
  for (int line = 0; line < 7; ++line) screen.TickSpinner(ScreenPhase::LogPhase);
  screen.TickSpinner(ScreenPhase::ReportPhase);
  screen.MarkPhaseDone(ScreenPhase::LogPhase);
  screen.MarkPhaseDone(ScreenPhase::ReportPhase);
}

bool BannerTextsAreTheDefaults() {
  // The goldens hold the default texts byte for byte, so both lines must equal the defaults before
  // a comparison with a golden means anything. The tests that read the layout cell by cell do not
  // depend on this.
  return settings::bannerCreditLine1 == settings::defaults::bannerCreditLine1 &&
         settings::bannerCreditLine2 == settings::defaults::bannerCreditLine2;
}

// A view that keeps every frame it is asked to show, as text and colours.
class RecordingView : public ConsoleView {
 public:
  // The screen owns the view, so the test cannot ask the view for its frames; they go into a
  // vector that the test keeps. That vector must outlive the screen, hence it is declared before
  // the screen in the test.
  explicit RecordingView(std::vector<std::string>& frames) : frames_(frames) {}
  // The dump is taken at the moment of drawing. Keeping a reference to the console instead would
  // make every recorded frame show the latest state.
  void Draw(const Console& console) override { frames_.push_back(Dump(console)); }

 private:
  std::vector<std::string>& frames_;
};

TEST(ProgressScreenTest, TheLatestStateIsDrawnBeforeAWaitForASlowFile) {
  std::vector<std::string> frames;
  ProgressScreen screen(std::make_unique<RecordingView>(frames));
  Paint(screen);
  ASSERT_EQ(frames.size(), 1u);  // the first frame is drawn at once
  // Changes within a frame's interval wait for the next frame, which a wait would hold back.
  screen.ShowPhaseLabel(ScreenPhase::ExclusionPhase);
  screen.ShowPhaseLabel(ScreenPhase::LogPhase, "001");
  // Passing true forces the frame out whatever the time since the last one. With false it would be
  // drawn when due, and the result would depend on how fast the test runs.
  screen.DrawBeforeWait(true);
  ASSERT_FALSE(frames.empty());
  // Looks at the last frame and not at the number of frames, because a slow machine may have had a
  // timed frame fall due between the two labels.
  EXPECT_EQ(frames.back(), Dump(screen.console()));
  // The comparison above would also hold if both sides lacked the label, so the text itself is
  // looked for in the frame.
  EXPECT_NE(frames.back().find("Reading ACTIVITY.001"), std::string::npos);

  ProgressScreen modelOnly;
  modelOnly.DrawBeforeWait(true);  // nothing to draw on, and no failure
  EXPECT_FALSE(modelOnly.HasTerminal());
}

TEST(ProgressScreenTest, PaintedScreenMatchesTheGoldenCellByCell) {
  if (!BannerTextsAreTheDefaults()) {
    GTEST_SKIP() << "the golden screen holds the default banner texts; this build's own are "
                    "checked by BannerTextsStandInRowsThreeAndTwentyTwo";
  }
  ProgressScreen screen;
  Paint(screen);
  EXPECT_EQ(Dump(screen.console()), ReadTestData("painted_screen.txt"));
}

TEST(ProgressScreenTest, ClosingScreenMatchesTheGoldenCellByCell) {
  if (!BannerTextsAreTheDefaults()) {
    GTEST_SKIP() << "the golden screen holds the default banner texts; this build's own are "
                    "checked by BannerTextsStandInRowsThreeAndTwentyTwo";
  }
  ProgressScreen screen;
  RunUpToTheClosing(screen);
  // The screen has no terminal, so this returns without the closing pauses.
  screen.ShowClosingScreen();
  EXPECT_EQ(Dump(screen.console()), ReadTestData("closing_screen.txt"));
}

// The layout in runs of equal cells, so that each part of the picture names itself.
struct CellRun {
  // Printed with each failing cell, so that a mismatch names the part of the picture it belongs
  // to.
  const char* name;
  // Row and columns count from 1, and last is included: a run with first 73 and last 74 covers two
  // cells.
  int row, first, last;
  unsigned char glyph;
  int foreground, background;
};

// Checks the cells from begin up to, but not including, end. EXPECT_EQ lets the loop go on after a
// mismatch, so one run reports all the wrong cells and the shape of a shifted or miscoloured part
// can be seen.
void ExpectRuns(const Console& console, const CellRun* begin, const CellRun* end) {
  for (const CellRun* c = begin; c != end; ++c) {
    for (int column = c->first; column <= c->last; ++column) {
      // The whole cell is compared, so a space in the wrong colours fails as well. The casts are
      // needed because braces do not let an int variable narrow to unsigned char.
      const ConsoleCell expected{c->glyph, static_cast<unsigned char>(c->foreground),
                                 static_cast<unsigned char>(c->background)};
      EXPECT_EQ(console.Cell(c->row, column), expected) << c->name << ", column " << column;
    }
  }
}

// Pins the geometry. The window takes rows 9 to 17 and columns 10 to 72; its shadow is the same
// rectangle moved one row down and two columns right, so it shows in columns 73 and 74 and in row
// 18 from column 12 to 74. Shadow and backdrop use the same glyph 178 with the colours swapped, 0
// on 2 against 2 on 0, so only the colours tell them apart.
TEST(ProgressScreenTest, PaintedScreenHasBannerBackdropWindowAndShadow) {
  ProgressScreen screen;
  Paint(screen);
  static const CellRun cases[] = {
      {"banner top left", 1, 1, 1, 201, 14, 2},
      {"banner top edge", 1, 2, 78, 205, 14, 2},
      {"banner top right", 1, 79, 79, 187, 14, 2},
      {"black column 80, row 1", 1, 80, 80, ' ', 11, 0},
      {"banner left side", 2, 1, 1, 186, 14, 2},
      {"banner inside", 2, 2, 78, 255, 2, 2},
      {"banner right side", 2, 79, 79, 186, 14, 2},
      {"banner row 3 before the text", 3, 2, 9, 255, 2, 2},
      {"banner row 4 inside", 4, 2, 78, 255, 2, 2},
      {"banner bottom left", 5, 1, 1, 200, 14, 2},
      {"banner bottom edge", 5, 2, 78, 205, 14, 2},
      {"banner bottom right", 5, 79, 79, 188, 14, 2},
      {"backdrop row 6", 6, 1, 79, 178, 2, 0},
      {"black column 80, row 6", 6, 80, 80, ' ', 11, 0},
      {"backdrop left of the window", 9, 1, 9, 178, 2, 0},
      {"window top, left space", 9, 10, 10, ' ', 0, 7},
      {"window top left corner", 9, 11, 11, 213, 0, 7},
      {"window top edge", 9, 12, 70, 205, 0, 7},
      {"window top right corner", 9, 71, 71, 184, 0, 7},
      {"window top, right space", 9, 72, 72, ' ', 0, 7},
      {"no shadow beside the top row", 9, 73, 79, 178, 2, 0},
      {"window left line", 12, 11, 11, 179, 0, 7},
      {"window interior", 12, 12, 70, ' ', 0, 7},
      {"window right line", 12, 71, 71, 179, 0, 7},
      {"window right margin", 12, 72, 72, ' ', 0, 7},
      {"right shadow", 12, 73, 74, 178, 0, 2},
      {"backdrop right of the shadow", 12, 75, 79, 178, 2, 0},
      {"window bottom left corner", 17, 11, 11, 212, 0, 7},
      {"window bottom edge", 17, 12, 70, 205, 0, 7},
      {"window bottom right corner", 17, 71, 71, 190, 0, 7},
      {"right shadow of the bottom row", 17, 73, 74, 178, 0, 2},
      {"backdrop left of the bottom shadow", 18, 1, 11, 178, 2, 0},
      {"bottom shadow", 18, 12, 74, 178, 0, 2},
      {"backdrop right of the bottom shadow", 18, 75, 79, 178, 2, 0},
      {"backdrop row 20", 20, 1, 79, 178, 2, 0},
      {"lower banner top edge", 21, 2, 78, 205, 14, 2},
      {"lower banner left side", 22, 1, 1, 186, 14, 2},
      {"lower banner before the text", 22, 2, 6, 255, 2, 2},
      {"lower banner bottom left", 23, 1, 1, 200, 14, 2},
      {"lower banner bottom edge", 23, 2, 78, 205, 14, 2},
      {"row 24 stays black", 24, 1, 80, ' ', 11, 0},
      {"row 25 stays black", 25, 1, 80, ' ', 11, 0},
  };
  ExpectRuns(screen.console(), std::begin(cases), std::end(cases));
}

TEST(ProgressScreenTest, BannerTextsStandInRowsThreeAndTwentyTwo) {
  ProgressScreen screen;
  Paint(screen);
  const Console& console = screen.console();
  // One past the text's last column, with one cell per byte: a text of 20 bytes gives 30 and fills
  // columns 10 to 29. Taking the size from the settings keeps the test valid for a build with its
  // own texts.
  const int end1 = 10 + static_cast<int>(settings::bannerCreditLine1.size());
  EXPECT_EQ(RowBytes(console, 3, 10, end1 - 1), settings::bannerCreditLine1);
  for (int column = 10; column < end1; ++column) {
    EXPECT_EQ(console.Cell(3, column).foreground, 15) << column;
    EXPECT_EQ(console.Cell(3, column).background, 2) << column;
  }
  // The rest of the row must still hold the banner's fill, glyph 255 in 2 on 2, not spaces. An
  // empty text makes this loop check everything from column 10.
  for (int column = end1; column <= 78; ++column) {
    EXPECT_EQ(console.Cell(3, column), (ConsoleCell{255, 2, 2})) << column;
  }
  const int end2 = 7 + static_cast<int>(settings::bannerCreditLine2.size());
  EXPECT_EQ(RowBytes(console, 22, 7, end2 - 1), settings::bannerCreditLine2);
  for (int column = end2; column <= 78; ++column) {
    EXPECT_EQ(console.Cell(22, column), (ConsoleCell{255, 2, 2})) << column;
  }
  // The frame's right side must survive the text; a text that ran past column 78 would overwrite
  // this cell.
  EXPECT_EQ(console.Cell(22, 79), (ConsoleCell{186, 14, 2}));
}

// The closing window takes the same rows and columns as the progress window but in 1 on 3. Rows 10
// and 16 held the first and last labels, so their blank interiors show that the window is filled
// anew and not just reframed.
TEST(ProgressScreenTest, ClosingWindowReplacesTheProgressWindowAndKeepsBannerAndBackdrop) {
  ProgressScreen screen;
  RunUpToTheClosing(screen);
  screen.ShowClosingScreen();
  static const CellRun cases[] = {
      {"banner top edge", 1, 2, 78, 205, 14, 2},
      {"backdrop left of the window", 13, 1, 9, 178, 2, 0},
      {"no shadow beside the top row", 9, 73, 79, 178, 2, 0},
      {"window top left corner", 9, 11, 11, 213, 1, 3},
      {"window top edge", 9, 12, 70, 205, 1, 3},
      {"window interior where the labels were", 10, 12, 70, ' ', 1, 3},
      {"window interior, row 16", 16, 12, 70, ' ', 1, 3},
      {"window left line", 13, 11, 11, 179, 1, 3},
      {"before the thank-you", 13, 12, 26, ' ', 1, 3},
      {"after the thank-you", 13, 53, 70, ' ', 1, 3},
      {"window right line", 13, 71, 71, 179, 1, 3},
      {"window bottom edge", 17, 12, 70, 205, 1, 3},
      {"right shadow", 13, 73, 74, 178, 0, 2},
      {"right shadow of the bottom row", 17, 73, 74, 178, 0, 2},
      {"bottom shadow", 18, 12, 74, 178, 0, 2},
  };
  ExpectRuns(screen.console(), std::begin(cases), std::end(cases));
  // The text has 26 characters, so from column 27 it ends at 52, exactly between the two blank
  // runs in the table, which stop at 26 and start again at 53. Its foreground is 0, unlike the
  // frame's 1.
  EXPECT_EQ(RowBytes(screen.console(), 13, 27, 52), "Thank You For Using KESTRA");
  for (int column = 27; column <= 52; ++column) {
    EXPECT_EQ(screen.console().Cell(13, column).foreground, 0) << column;
    EXPECT_EQ(screen.console().Cell(13, column).background, 3) << column;
  }
}

TEST(ProgressScreenTest, SpinnerTurnsMinusBackslashBarSlashFromEachPhasesFirstTick) {
  static const struct {
    const char* name;
    ScreenPhase phase;
    int row;
  } cases[] = {
      {"configuration", ScreenPhase::ConfigurationPhase, 10},
      {"exclusion", ScreenPhase::ExclusionPhase, 12},
      {"log", ScreenPhase::LogPhase, 14},
      {"report", ScreenPhase::ReportPhase, 16},
  };
  for (const auto& c : cases) {
    // A new screen for each phase starts the counters at 0. On a shared screen the exclusion case
    // would carry on from the configuration case's six ticks.
    ProgressScreen screen;
    Paint(screen);
    std::string shown;
    // Six ticks are one full turn of four glyphs and two more, so the step from '/' back to '-' is
    // covered.
    for (int tick = 0; tick < 6; ++tick) {
      screen.TickSpinner(c.phase);
      const ConsoleCell& cell = screen.console().Cell(c.row, 66);
      shown += static_cast<char>(cell.glyph);
      EXPECT_EQ(cell.foreground, 4) << c.name;
      EXPECT_EQ(cell.background, 7) << c.name;
    }
    EXPECT_EQ(shown, "-\\|/-\\") << c.name;
    // Each tick ends with a line end.
    EXPECT_EQ(screen.console().CursorRow(), c.row + 1) << c.name;
    EXPECT_EQ(screen.console().CursorColumn(), 1) << c.name;
  }
}

TEST(ProgressScreenTest, ConfigurationSpinnerStartsFromTheFirstStateOnlyAfterTheReset) {
  static const struct {
    const char* name;
    bool reset;
    char firstConfigurationGlyph;
  } cases[] = {
      {"reset after the exclusion list", true, '-'},
      {"no reset: the counter is shared", false, '|'},
  };
  for (const auto& c : cases) {
    ProgressScreen screen;
    Paint(screen);
    screen.ShowPhaseLabel(ScreenPhase::ExclusionPhase);
    screen.ShowPhaseLabel(ScreenPhase::ExclusionPhase);
    screen.MarkPhaseDone(ScreenPhase::ExclusionPhase);
    // The reset names the exclusion phase, yet it is the configuration label below that feels it.
    // Without it the two exclusion labels have used '-' and '\', and the configuration label's own
    // tick shows '|'.
    if (c.reset) screen.ResetSpinner(ScreenPhase::ExclusionPhase);
    screen.ShowPhaseLabel(ScreenPhase::ConfigurationPhase);
    EXPECT_EQ(screen.console().Cell(10, 66).glyph, c.firstConfigurationGlyph) << c.name;
    // Sharing a counter does not mean sharing a cell: the configuration tick writes in row 10 and
    // leaves the exclusion row's asterisk alone.
    EXPECT_EQ(screen.console().Cell(12, 66).glyph, '*') << c.name;
  }
}

TEST(ProgressScreenTest, ResetSpinnerShowsNothing) {
  ProgressScreen screen;
  Paint(screen);
  screen.ShowPhaseLabel(ScreenPhase::ExclusionPhase);
  const std::string before = Dump(screen.console());
  screen.ResetSpinner(ScreenPhase::ExclusionPhase);
  // The '-' of the label must stay on screen; the reset shows itself at the next tick. The dump
  // covers glyphs and colours, not the cursor.
  EXPECT_EQ(Dump(screen.console()), before);
}

TEST(ProgressScreenTest, LogSpinnerRunsOnFromLogToLogAndOthersKeepTheirOwnCounters) {
  ProgressScreen screen;
  Paint(screen);
  screen.ShowPhaseLabel(ScreenPhase::ReportPhase, "REPORT");  // report spinner: -
  screen.ShowPhaseLabel(ScreenPhase::LogPhase, "1");          // log spinner: -
  screen.TickSpinner(ScreenPhase::LogPhase);                  // backslash
  screen.TickSpinner(ScreenPhase::LogPhase);                  // |
  screen.MarkPhaseDone(ScreenPhase::LogPhase);
  EXPECT_EQ(RowBytes(screen.console(), 14, 65, 67), "(*)");
  screen.ShowPhaseLabel(ScreenPhase::LogPhase, "2");
  // The first label and two ticks used '-', '\' and '|', so the second log's label shows '/'. This
  // holds only if MarkPhaseDone neither advances nor resets the counter.
  EXPECT_EQ(RowBytes(screen.console(), 14, 65, 67), "(/)");
  EXPECT_EQ(screen.console().Cell(14, 65), (ConsoleCell{'(', 1, 7}));
  EXPECT_EQ(screen.console().Cell(14, 67), (ConsoleCell{')', 1, 7}));
  screen.TickSpinner(ScreenPhase::ReportPhase);
  // The report spinner has taken one step, at its label, so this tick gives its second glyph
  // although the log spinner has moved four steps meanwhile.
  EXPECT_EQ(screen.console().Cell(16, 66).glyph, '\\');
}

TEST(ProgressScreenTest, MarkPhaseDoneShowsAnAsteriskWhereTheSpinnerWas) {
  ProgressScreen screen;
  Paint(screen);
  screen.ShowPhaseLabel(ScreenPhase::ConfigurationPhase);
  screen.MarkPhaseDone(ScreenPhase::ConfigurationPhase);
  EXPECT_EQ(screen.console().Cell(10, 66), (ConsoleCell{'*', 4, 7}));
  EXPECT_EQ(RowBytes(screen.console(), 10, 65, 67), "(*)");
  EXPECT_EQ(screen.console().CursorRow(), 11);
  // Like a tick, the asterisk ends with a line end, so the cursor stands at the start of the next
  // row.
  EXPECT_EQ(screen.console().CursorColumn(), 1);
}

TEST(ProgressScreenTest, ShorterLogLabelLeavesTheTailOfTheLongerOne) {
  ProgressScreen screen;
  Paint(screen);
  screen.ShowPhaseLabel(ScreenPhase::LogPhase, "BBS");
  EXPECT_EQ(RowBytes(screen.console(), 14, 28, 47), "Reading ACTIVITY.BBS");
  EXPECT_EQ(RowBytes(screen.console(), 14, 65, 67), "(-)");
  screen.MarkPhaseDone(ScreenPhase::LogPhase);
  screen.ShowPhaseLabel(ScreenPhase::LogPhase, "1");
  // A label overwrites just its own length and does not blank the row first. "Reading ACTIVITY.1"
  // has 18 characters and covers columns 28 to 45, so the "BS" of the earlier label stays in 46
  // and 47. The backslash is the log spinner's second step.
  EXPECT_EQ(RowBytes(screen.console(), 14, 12, 70),
            std::string(16, ' ') + "Reading ACTIVITY.1BS" + std::string(17, ' ') + "(\\)   ");
  for (int column = 28; column <= 47; ++column) {
    EXPECT_EQ(screen.console().Cell(14, column).foreground, 1) << column;
    EXPECT_EQ(screen.console().Cell(14, column).background, 7) << column;
  }
}

// The label starts at column 28 and must leave column 64 blank before the parenthesis at 65, which
// allows 36 characters. With a 20 character extension the label would have 37, so it becomes the
// 17 of "Reading ACTIVITY.", three dots and the last 16 of the extension. The first of the four
// dots seen is the file name's own.
TEST(ProgressScreenTest, LogLabelTooLongForTheWindowIsShortenedInsideIt) {
  static const struct {
    const char* name;
    std::string extension;
    std::string label;  // from column 28
  } cases[] = {
      {"36 characters fit", std::string(19, 'E'), "Reading ACTIVITY." + std::string(19, 'E')},
      {"37 are shortened", "ABCDEFGHIJKLMNOPQRST", "Reading ACTIVITY....EFGHIJKLMNOPQRST"},
      {"as long as a row", std::string(30, 'A') + std::string(30, 'Z'),
       "Reading ACTIVITY...." + std::string(16, 'Z')},
  };
  for (const auto& c : cases) {
    ProgressScreen screen;
    Paint(screen);
    screen.ShowPhaseLabel(ScreenPhase::LogPhase, c.extension);
    const int end = 28 + static_cast<int>(c.label.size());
    EXPECT_LE(end, 64) << c.name;
    EXPECT_EQ(RowBytes(screen.console(), 14, 12, 70),
              std::string(16, ' ') + c.label + std::string(65 - end, ' ') + "(-)   ")
        << c.name;
    // A label that ran past the row's end would wrap into row 15, so that row is compared with row
    // 13, which also holds no label.
    EXPECT_EQ(RowBytes(screen.console(), 15, 1, 80), RowBytes(screen.console(), 13, 1, 80))
        << c.name << ": the row below is a window row like the one above";
  }
}

// The start column is 38 minus half the label's length, a half going to the even neighbour. A path
// of 11 makes a label of 23 and 38 - 11.5 = 26.5, shown from 26; a path of 13 makes 25 and 25.5,
// also from 26. Having both kinds of half in the table makes plain rounding down and plain
// rounding up fail.
TEST(ProgressScreenTest, ReportLabelIsCentredOnColumnThirtyEightWithHalvesToEven) {
  static const struct {
    const char* path;
    std::size_t pathLength;
    int startColumn;
  } cases[] = {
      {"C:\\BBS\\DAYS", 11, 26},               // label 23: 26.5 -> 26
      {"C:\\BBS\\TODAY", 12, 26},              // label 24: 26
      {"C:\\BBS\\UPLOAD", 13, 26},             // label 25: 25.5 -> 26
      {"C:\\WC\\DISPLAY\\N", 15, 24},          // label 27: 24.5 -> 24
      {"C:\\WILDCAT\\DISP\\NEWUP", 21, 22},    // label 33: 21.5 -> 22
      {"C:\\WILDCAT\\DISPLAY\\NEWU", 23, 20},  // label 35: 20.5 -> 20
      {"", 0, 32},                             // label 12: 32
  };
  for (const auto& c : cases) {
    // The start columns are worked out from these lengths, so a miscounted path or backslash
    // escape stops the test here instead of appearing as a layout error.
    ASSERT_EQ(std::string_view(c.path).size(), c.pathLength) << c.path;
    ProgressScreen screen;
    Paint(screen);
    screen.ShowPhaseLabel(ScreenPhase::ReportPhase, c.path);
    const std::string label = std::string("Writing ") + c.path + ".BBS";
    const int end = c.startColumn + static_cast<int>(label.size());
    EXPECT_EQ(RowBytes(screen.console(), 16, 12, 70),
              std::string(c.startColumn - 12, ' ') + label + std::string(65 - end, ' ') + "(-)   ")
        << c.path;
    // Starts at column 12, not at the label, because the padding to the left of it must be in 0 on
    // 7 as well.
    for (int column = 12; column < end; ++column) {
      EXPECT_EQ(screen.console().Cell(16, column).foreground, 0) << c.path << " " << column;
      EXPECT_EQ(screen.console().Cell(16, column).background, 7) << c.path << " " << column;
    }
    EXPECT_EQ(screen.console().Cell(16, 65), (ConsoleCell{'(', 1, 7})) << c.path;
    EXPECT_EQ(screen.console().Cell(16, 66), (ConsoleCell{'-', 4, 7})) << c.path;
  }
}

// A label of 52 centred on 38 starts at column 12, the window's first inside column, and ends at
// 63, one blank before the parenthesis. One of 53 keeps the name "\NEWUP.BBS" (10) and three dots,
// which leaves 39 for the start: "Writing " and 31 characters of the path. If the name itself is
// too long, the start keeps 25 characters and the end 24, again 52 with the dots.
TEST(ProgressScreenTest, ReportLabelTooLongForTheWindowKeepsItsStartAndTheReportsName) {
  const std::string deepPath =
      "C:\\WILDCAT\\NODES\\SHARED\\DISPLAY\\BULLETINS\\DAILY\\UPLOADS\\TODAY\\NEWUP";
  static const struct {
    const char* name;
    std::string path;
    std::string label;
  } cases[] = {
      {"label 52: whole", std::string(40, 'P'), "Writing " + std::string(40, 'P') + ".BBS"},
      {"label 53: shortened to 52", std::string(35, 'P') + "\\NEWUP",
       "Writing " + std::string(31, 'P') + "...\\NEWUP.BBS"},
      {"a deep path", deepPath, "Writing C:\\WILDCAT\\NODES\\SHARED\\DISPLAY...\\NEWUP.BBS"},
      {"a name too long for the rest", "C:\\" + std::string(60, 'N'),
       "Writing C:\\" + std::string(14, 'N') + "..." + std::string(20, 'N') + ".BBS"},
      {"a path without directories", std::string(60, 'N'),
       "Writing " + std::string(17, 'N') + "..." + std::string(20, 'N') + ".BBS"},
  };
  for (const auto& c : cases) {
    // Guards the hand-built expectations: each must fill exactly columns 12 to 63, or the row
    // comparison below would fail for the wrong reason.
    ASSERT_EQ(c.label.size(), 52u) << c.name;
    ProgressScreen screen;
    Paint(screen);
    screen.ShowPhaseLabel(ScreenPhase::ReportPhase, c.path);
    EXPECT_EQ(RowBytes(screen.console(), 16, 12, 70), c.label + " (-)   ") << c.name;
    // Every cell but the label row's inside is as painted: the frame, the rows below.
    ProgressScreen painted;
    Paint(painted);
    for (int row = 1; row <= 25; ++row) {
      const std::string now = RowBytes(screen.console(), row, 1, 80);
      const std::string before = RowBytes(painted.console(), row, 1, 80);
      if (row == 16) {
        // Index 0 is column 1, so the two pieces are columns 1 to 11 and 71 to 80: backdrop, frame
        // and shadow on either side of the label's 59 columns.
        EXPECT_EQ(now.substr(0, 11) + now.substr(70), before.substr(0, 11) + before.substr(70))
            << c.name;
      } else {
        EXPECT_EQ(now, before) << c.name << ": row " << row;
      }
    }
  }
}

TEST(ProgressScreenTest, ClearConsoleInLightGreyLeavesTheScreenEmptyWhateverCameBefore) {
  static const struct {
    const char* name;
    bool closing;
    int reportPathLength;
  } cases[] = {
      {"normal end after the closing window", true, 11},
      {"failure exit in the middle of the run", false, 11},
      {"failure exit after a label that wrapped to row 17", false, 60},
  };
  for (const auto& c : cases) {
    ProgressScreen screen;
    Paint(screen);
    screen.ShowPhaseLabel(ScreenPhase::ExclusionPhase);
    screen.ShowPhaseLabel(ScreenPhase::ReportPhase, std::string(c.reportPathLength, 'X'));
    screen.TickSpinner(ScreenPhase::ReportPhase);
    if (c.closing) screen.ShowClosingScreen();
    // The colour pair must change before the final clear, because cleared cells take the current
    // pair; in the other order the blanks would keep the old colours.
    screen.ClearConsole(7, 0);
    const Console& console = screen.console();
    EXPECT_EQ(console.ToString(), Repeated(std::string(80, ' ') + "\n", 25)) << c.name;
    // Each cell gives its foreground and then its background, so 7 on 0 reads "70", 80 times a
    // row.
    EXPECT_EQ(console.ColoursToString(), Repeated(Repeated("70", 80) + "\n", 25)) << c.name;
    // Position and current colours are state beside the cells, so a screen that looks empty could
    // still have them wrong.
    EXPECT_EQ(console.CursorRow(), 1) << c.name;
    EXPECT_EQ(console.CursorColumn(), 1) << c.name;
    EXPECT_EQ(console.Foreground(), 7) << c.name;
    EXPECT_EQ(console.Background(), 0) << c.name;
  }
}

TEST(ProgressScreenTest, TicksInABatchLeaveTheCellsOfAsManySingleTicks) {
  // Batches of every size mod 4 and across the counter's first turn, between other phases' ticks.
  const uint64_t batches[] = {1, 2, 3, 4, 5, 0, 7, 511, 512, 513, 1000003, 6};
  ProgressScreen single;
  ProgressScreen batched;
  Paint(single);
  Paint(batched);
  single.ShowPhaseLabel(ScreenPhase::LogPhase, "1");
  batched.ShowPhaseLabel(ScreenPhase::LogPhase, "1");
  for (uint64_t count : batches) {
    for (uint64_t i = 0; i < count; ++i) single.TickSpinner(ScreenPhase::LogPhase);
    // A batch must equal count modulo 4 steps of the glyph: 1000003 moves it three on, 512 brings
    // it back to where it was, and 0 must change nothing.
    batched.TickSpinner(ScreenPhase::LogPhase, count);
    // The report tick between batches shows that a log batch leaves the other phase's counter
    // alone, and it moves the cursor away so that the next batch has to place itself again.
    single.TickSpinner(ScreenPhase::ReportPhase);
    batched.TickSpinner(ScreenPhase::ReportPhase);
    EXPECT_EQ(batched.console().ToString(), single.console().ToString()) << count;
    EXPECT_EQ(batched.console().ColoursToString(), single.console().ColoursToString()) << count;
    EXPECT_EQ(batched.console().CursorRow(), single.console().CursorRow()) << count;
  }
  // The counter runs on alike: the next single tick shows the same glyph.
  single.TickSpinner(ScreenPhase::LogPhase);
  batched.TickSpinner(ScreenPhase::LogPhase);
  EXPECT_EQ(batched.console().Cell(14, 66), single.console().Cell(14, 66));
}

}  // namespace
}  // namespace kestra
