// End-to-end runs of the built kestra-view: a display file on standard input, the --color
// choices, -h, the pause prompt on a pseudo-terminal and the picture too tall to draw.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/golden_file.h"
#include "support/report_fixture.h"
#include "support/scratch_directory.h"
#include "view/child_process.h"

namespace kestra {
namespace {

using testing::ChildResult;
using testing::EnvironmentChanges;
using testing::RunChild;
using testing::ScratchDirectory;
using testing::TerminalChild;

// ESC [ H puts the cursor in the top left corner and ESC [ 2 J erases the display, seven bytes in
// all. Tests add or strip this prefix as a whole, so the two sequences must stay in the order the
// program sends them.
constexpr std::string_view kClearScreen = "\x1b[H\x1b[2J";
// "Press a key" is 11 characters long, hence the three elevens: back up over the prompt, overwrite
// it with blanks, then back up again so that the text after the pause starts where the prompt did.
const std::string kPromptErased =
    std::string(11, '\b') + std::string(11, ' ') + std::string(11, '\b');

using testing::OnTerminal;
using testing::ViewCommandLine;

// Turns a golden screen that opens with a clear into what is expected on a pipe, where colours are
// kept but the clear is not sent. The text must begin with the clear, since its length is cut off
// the front without another look.
std::string WithoutClear(std::string text) {
  EXPECT_TRUE(text.starts_with(kClearScreen));
  return text.substr(kClearScreen.size());
}

// A page made from standard input should differ from the golden page only in its title, so the one
// golden file serves both. EXPECT rather than ASSERT is needed because a function returning a
// value cannot hold a fatal assertion.
std::string Retitled(std::string page, std::string_view title) {
  const std::string from = "<title>UPLOADS.BBS</title>";
  const auto at = page.find(from);
  EXPECT_NE(at, std::string::npos);
  // Without this check a missing title would make replace throw at npos. As it is, the page comes
  // back unchanged and the failure is already recorded.
  if (at != std::string::npos)
    page.replace(at, from.size(), "<title>" + std::string(title) + "</title>");
  return page;
}

// GoogleTest builds a new fixture for each test, so files one test writes through scratch_ do not
// come from another's object. Children are started with Dir(), which is why the arguments can name
// display files without a path.
class ViewInput : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_.Write("UPLOADS.BBS", SampleReport());
    scratch_.Write("EMPTY.BBS", "");
  }
  std::string Dir() const { return scratch_.path().string(); }
  std::string PathOf(std::string_view name) const { return (scratch_.path() / name).string(); }
  ScratchDirectory scratch_;
};

TEST_F(ViewInput, StandardInputColourAndShortHelp) {
  // The expected text for -h is taken from --help itself, so rewording the help needs no change
  // here. The check that follows matters: if both printed nothing, the -h cases would still agree.
  const std::string help = RunChild(ViewCommandLine({"--help"}), Dir()).out;
  ASSERT_FALSE(help.empty());
  const std::string tryHelp = "Try 'kestra-view --help' for more information.\n";
  // Gives NO_COLOR no value, so that a setting in the environment of the test run does not decide
  // the colour cases.
  static const EnvironmentChanges kColourAllowed = {{"NO_COLOR", std::nullopt}};
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string input;  // file for standard input; none is /dev/null
    EnvironmentChanges env;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {"report on standard input",
       {"-"},
       "UPLOADS.BBS",
       kColourAllowed,
       0,
       ReadGolden("sample_report.txt"),
       ""},
      {"empty standard input", {"-"}, "", kColourAllowed, 0, "", ""},
      {"standard input that is a directory",
       {"-"},
       ".",
       kColourAllowed,
       1,
       "",
       "kestra-view: cannot read standard input: Is a directory\n"},
      {"page from standard input",
       {"--html", "-"},
       "UPLOADS.BBS",
       kColourAllowed,
       0,
       Retitled(ReadGolden("sample_report.html"), "standard input"),
       ""},
      {"stdin after --",
       {"--", "-"},
       "UPLOADS.BBS",
       kColourAllowed,
       0,
       ReadGolden("sample_report.txt"),
       ""},
      {"colour always into a pipe: colours, no clearing",
       {"--color=always", "UPLOADS.BBS"},
       "",
       kColourAllowed,
       0,
       WithoutClear(ReadGolden("sample_report.ansi")),
       ""},
      {"colour always beats NO_COLOR",
       {"--color=always", "-"},
       "UPLOADS.BBS",
       {{"NO_COLOR", "1"}},
       0,
       WithoutClear(ReadGolden("sample_report.ansi")),
       ""},
      {"bare --color is always",
       {"--color", "UPLOADS.BBS"},
       "",
       kColourAllowed,
       0,
       WithoutClear(ReadGolden("sample_report.ansi")),
       ""},
      {"colour auto into a pipe is plain",
       {"--color=auto", "UPLOADS.BBS"},
       "",
       kColourAllowed,
       0,
       ReadGolden("sample_report.txt"),
       ""},
      {"colour never",
       {"--color=never", "UPLOADS.BBS"},
       "",
       kColourAllowed,
       0,
       ReadGolden("sample_report.txt"),
       ""},
      {"wrong colour choice",
       {"--color=sometimes", "UPLOADS.BBS"},
       "",
       kColourAllowed,
       2,
       "",
       "kestra-view: option '--color' takes auto, always or never, not 'sometimes'\n" + tryHelp},
      {"-h is --help", {"-h"}, "", kColourAllowed, 0, help, ""},
      {"-h with a file", {"-h", "NOPE.BBS"}, "", kColourAllowed, 0, help, ""},
      {"-h with a value",
       {"-h=x"},
       "",
       kColourAllowed,
       2,
       "",
       "kestra-view: option '-h' takes no value\n" + tryHelp},
  };
  for (const auto& c : cases) {
    // An empty input stays empty, while "." becomes the scratch directory itself: it can be
    // opened, but reading it fails with the "Is a directory" error that case expects.
    const ChildResult result =
        RunChild(ViewCommandLine(c.args), Dir(), c.env, {}, c.input.empty() ? "" : PathOf(c.input));
    EXPECT_EQ(result.exitStatus, c.status) << c.name;
    EXPECT_EQ(result.out, c.out) << c.name;
    EXPECT_EQ(result.err, c.err) << c.name;
  }
}

TEST_F(ViewInput, HelpNamesTheNewOptions) {
  const std::string help = RunChild(ViewCommandLine({"-h"}), Dir()).out;
  for (const char* text : {"--color=WHEN", "FILE - reads standard input", "-h, --help",
                           "\"Press a key\"", "16 pixels a row"}) {
    EXPECT_NE(help.find(text), std::string::npos) << text << " in:\n" << help;
  }
}

// On a terminal: the colour choices, and the prompt at each pause, in the display's colours
// there, cut to the row, and taken away after the key.
TEST_F(ViewInput, PausePromptOnATerminal) {
  // The attribute 1E shows up as 93;44, bright yellow on blue. Text on both sides of the pause
  // lets the case check that the colour also survives the prompt.
  scratch_.Write("BLUE.BBS", "@1E@AB@PAUSE@CD\r\n");
  // 75 characters leave five columns of an 80-column row, so only "Press" fits. Erasing must then
  // use five backspaces and blanks, not eleven, and Y lands in the column where the prompt began.
  scratch_.Write("EDGE.BBS", std::string(75, 'X') + "@PAUSE@Y");
  scratch_.Write("TWO.BBS", "@0C@ONE@PAUSE@\r\n@0A@TWO@PAUSE@");
  const std::string sample = OnTerminal(ReadGolden("sample_report.txt"));
  // Drops the closing carriage return and line feed, because the sample pauses before its last
  // line ends. Those two characters appear only after the key, behind the erased prompt.
  const std::string sampleBefore = sample.substr(0, sample.size() - 2);
  const struct {
    const char* name;
    std::vector<std::string> args;
    EnvironmentChanges env;
    // Each entry repeats everything from the start, not just what is new since the last key, and
    // one key is typed per entry.
    std::vector<std::string> shownBeforeEachKey;  // all shown up to each wait
    std::string shown;                            // all shown in the end
  } cases[] = {
      {"prompt in yellow on blue",
       {"BLUE.BBS"},
       {{"NO_COLOR", std::nullopt}},
       {"\x1b[93;44mAB\x1b[0m\x1b[93;44mPress a key\x1b[0m"},
       "\x1b[93;44mAB\x1b[0m\x1b[93;44mPress a key\x1b[0m" + kPromptErased +
           "\x1b[93;44mCD\x1b[0m\r\n"},
      {"prompt cut at the right edge",
       {"--color=never", "EDGE.BBS"},
       {},
       {std::string(75, 'X') + "Press"},
       std::string(75, 'X') + "Press" + std::string(5, '\b') + std::string(5, ' ') +
           std::string(5, '\b') + "Y\r\n"},
      {"two pauses, each in its colour",
       {"TWO.BBS"},
       {{"NO_COLOR", std::nullopt}},
       {"\x1b[91;40mONE\x1b[0m\x1b[91;40mPress a key\x1b[0m",
        "\x1b[91;40mONE\x1b[0m\x1b[91;40mPress a key\x1b[0m" + kPromptErased +
            "\r\n\x1b[92;40mTWO\x1b[0m\x1b[92;40mPress a key\x1b[0m"},
       "\x1b[91;40mONE\x1b[0m\x1b[91;40mPress a key\x1b[0m" + kPromptErased +
           "\r\n\x1b[92;40mTWO\x1b[0m\x1b[92;40mPress a key\x1b[0m" + kPromptErased + "\r\n"},
      {"colour never on a terminal keeps the clear and the plain prompt",
       {"--color=never", "UPLOADS.BBS"},
       {{"NO_COLOR", std::nullopt}},
       {std::string(kClearScreen) + sampleBefore + "Press a key"},
       std::string(kClearScreen) + sampleBefore + "Press a key" + kPromptErased + "\r\n"},
      {"colour always on a terminal with NO_COLOR",
       {"--color=always", "BLUE.BBS"},
       {{"NO_COLOR", "1"}},
       {"\x1b[93;44mAB\x1b[0m\x1b[93;44mPress a key\x1b[0m"},
       "\x1b[93;44mAB\x1b[0m\x1b[93;44mPress a key\x1b[0m" + kPromptErased +
           "\x1b[93;44mCD\x1b[0m\r\n"},
  };
  for (const auto& c : cases) {
    EnvironmentChanges env = c.env;
    env.emplace_back("TERM", "xterm");
    TerminalChild child(ViewCommandLine(c.args), Dir(), env);
    for (const std::string& before : c.shownBeforeEachKey) {
      EXPECT_EQ(child.ReadUntil(before), before) << c.name;
      // Reading on for a while and still getting the same text shows that the program really
      // waits. Output sent before the key would make the text longer.
      EXPECT_EQ(child.ReadFor(200), before) << c.name << ": nothing more until a key";
      // The k is in none of the expected texts, so the case also fails if the terminal echoes the
      // key.
      child.Type('k');
    }
    // Finish comes before the last look at shown(), so that what follows the final key is
    // included.
    EXPECT_EQ(child.Finish(), 0) << c.name;
    EXPECT_EQ(child.shown(), c.shown) << c.name;
  }
}

// No pause when the file comes from standard input, even from the terminal: the keyboard is
// busy sending the file. The terminal echoes the typed line; Ctrl-D ends the file.
TEST_F(ViewInput, NoPauseForStandardInputOnATerminal) {
  TerminalChild child(ViewCommandLine({"--color=never", "-"}), Dir(), {{"TERM", "xterm"}});
  // Ctrl-D, \x04, ends the file only at the start of a line, so the newline before it is needed.
  // In the middle of a line it would merely hand over the characters typed so far.
  for (const char key : std::string_view("AB@PAUSE@CD\n\x04")) child.Type(key);
  EXPECT_EQ(child.Finish(), 0);
  // The first line is the echo, with the pause code as typed. The second is the program's output,
  // where AB and CD join with no prompt between them.
  EXPECT_EQ(child.shown(), "AB@PAUSE@CD\r\nABCD\r\n");
}

// Pictures of any height are drawn, down to the last row written since the last clear; a
// picture that cannot be written leaves the output as it is when it is no file.
TEST_F(ViewInput, TallPictures) {
  const std::string blankRows(3'000'000, '\n');
  scratch_.Write("BLANK.BBS", blankRows);
  scratch_.Write("CLEARED.BBS", blankRows + "@CLS@ONE ROW\r\n");
  // One row more than libpng writes unless told: 1,000,016 pixels.
  scratch_.Write("TALL.BBS", std::string(62'500, '\n') + "LAST");
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string err;
    // A text row is 16 pixels high, so 62,501 rows give 1,000,016 and a single row gives 16.
    int pictureHeight;  // pixels; 0 for no picture
  } cases[] = {
      {"62,501 rows", {"--png", "out.png", "TALL.BBS"}, "", 0, "", 62'501 * 16},
      {"3,000,000 blank rows from standard input: one blank row",
       {"--png", "out.png", "-"},
       "BLANK.BBS",
       0,
       "",
       16},
      {"a clear after the long part starts over",
       {"--png", "out.png", "CLEARED.BBS"},
       "",
       0,
       "",
       16},
      {"a picture that cannot be written",
       {"--png", "/dev/full", "CLEARED.BBS"},
       "",
       1,
       "kestra-view: cannot write '/dev/full': No space left on device\n",
       0},
  };
  for (const auto& c : cases) {
    // Removes the picture of the case before, which could otherwise pass for this one's. A file
    // that is not there is no error.
    std::filesystem::remove(scratch_.path() / "out.png");
    const ChildResult result =
        RunChild(ViewCommandLine(c.args), Dir(), {}, {}, c.input.empty() ? "" : PathOf(c.input));
    EXPECT_EQ(result.exitStatus, c.status) << c.name;
    EXPECT_EQ(result.out, "") << c.name;
    EXPECT_EQ(result.err, c.err) << c.name;
    if (c.pictureHeight == 0) {
      EXPECT_FALSE(scratch_.Exists("out.png")) << c.name;
      EXPECT_TRUE(std::filesystem::exists("/dev/full")) << c.name << ": a device removed";
      continue;
    }
    const std::string png = scratch_.Read("out.png");
    // A PNG starts with an 8-byte signature, then the 4-byte length and 4-byte type of the IHDR
    // chunk, so width is at byte 16 and height at byte 20. The reads below reach byte 23 and need
    // 24 bytes.
    ASSERT_GE(png.size(), 24u) << c.name;
    // PNG stores numbers with the highest byte first: 00 0F 42 50 is 1,000,016. The casts keep a
    // byte of 0x80 or more from turning negative where char is signed.
    const auto number = [&](std::size_t at) {
      return (static_cast<unsigned char>(png[at]) << 24) |
             (static_cast<unsigned char>(png[at + 1]) << 16) |
             (static_cast<unsigned char>(png[at + 2]) << 8) |
             static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(number(16), 640) << c.name;
    EXPECT_EQ(number(20), c.pictureHeight) << c.name;
  }
}

}  // namespace
}  // namespace kestra
