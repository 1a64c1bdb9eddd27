// End-to-end runs of the built kestra-view: exit statuses, messages and the output forms.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/golden_file.h"
#include "support/report_fixture.h"
#include "support/scratch_directory.h"
#include "view/child_process.h"
#include "view/view_options.h"

namespace kestra {
namespace {

namespace fs = std::filesystem;
using testing::ChildResult;
using testing::RunChild;
using testing::ScratchDirectory;
using testing::TerminalChild;

// Ends the messages of the runs that exit with 2, where the command line is at fault. Failures to
// read or write a file exit with 1 and come without it.
constexpr std::string_view kTryHelp = "Try 'kestra-view --help' for more information.\n";

using testing::OnTerminal;
using testing::ViewCommandLine;

// The pause prompt as the terminal shows it, in the report's colour at the pause (none for
// plain text), and the backspaces and blanks that take it away after the key.
std::string Prompt(std::string_view colour = {}) {
  // With a colour the prompt closes with a reset, so ReadUntil has to wait for those bytes as
  // well.
  return colour.empty() ? "Press a key" : std::string(colour) + "Press a key\x1b[0m";
}
// "Press a key" has 11 characters: 11 backspaces go to its start, 11 blanks cover it and 11 more
// backspaces return, so what follows begins in the column where the prompt stood.
const std::string kPromptErased =
    std::string(11, '\b') + std::string(11, ' ') + std::string(11, '\b');

// What the terminal shows of a report that ends in "@PAUSE@" and a line end: everything before
// that line end, then the prompt, until the key; then the prompt taken away and the line end.
struct PausedReport {
  // What must be on the terminal while the viewer waits; whole is the complete output of the run,
  // beforeKey included.
  std::string beforeKey;
  std::string whole;
};
// shown must already have the terminal's line ends, since the two bytes cut off are the final CR
// LF. From "AB\r\n" comes "ABPress a key" before the key, and after it the same text, the erasing
// bytes and "\r\n".
PausedReport ShownWithPrompt(const std::string& shown, const std::string& prompt) {
  const std::string before = shown.substr(0, shown.size() - 2);
  return {before + prompt, before + prompt + kPromptErased + "\r\n"};
}

// Gives each test its own directory holding the sample report. The viewer runs inside it, so the
// tests can use bare file names and the messages quote them unchanged.
class ViewCommand : public ::testing::Test {
 protected:
  // The sample has a fixed date and the default title box texts, so the goldens match it on any
  // day and whatever texts the build sets.
  void SetUp() override { scratch_.Write("UPLOADS.BBS", SampleReport()); }
  std::string Dir() const { return scratch_.path().string(); }
  ScratchDirectory scratch_;
};

// Checks status, output and message together, so a failure that also prints part of a display, or
// a success that prints a warning, does not pass.
TEST_F(ViewCommand, ExitStatusesAndMessages) {
  scratch_.Write("EMPTY.BBS", "");
  ASSERT_EQ(::mkdir((scratch_.path() / "adir").c_str(), 0755), 0);
  // In the "two files" case neither A.BBS nor B.BBS exists, so its status of 2 rather than 1 also
  // shows that the command line is judged before a file is opened.
  static const struct {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {"version", {"--version"}, 0, "kestra-view 2.0.0\n", ""},
      {"no file", {}, 2, "", "kestra-view: no display file given\n" + std::string(kTryHelp)},
      {"missing file",
       {"NOPE.BBS"},
       1,
       "",
       "kestra-view: cannot read 'NOPE.BBS': No such file or directory\n"},
      {"directory", {"adir"}, 1, "", "kestra-view: cannot read 'adir': Is a directory\n"},
      {"unknown option",
       {"--bogus", "UPLOADS.BBS"},
       2,
       "",
       "kestra-view: unknown option '--bogus'\n" + std::string(kTryHelp)},
      {"png without a value",
       {"UPLOADS.BBS", "--png"},
       2,
       "",
       "kestra-view: option '--png' needs a value\n" + std::string(kTryHelp)},
      {"two files",
       {"A.BBS", "B.BBS"},
       2,
       "",
       "kestra-view: one display file at a time: got 'A.BBS' and 'B.BBS'\n" +
           std::string(kTryHelp)},
      {"html and png",
       {"--html", "--png", "x.png", "UPLOADS.BBS"},
       2,
       "",
       "kestra-view: --html and --png cannot be used together\n" + std::string(kTryHelp)},
      {"picture into a missing directory",
       {"--png", "nodir/out.png", "UPLOADS.BBS"},
       1,
       "",
       "kestra-view: cannot write 'nodir/out.png': No such file or directory\n"},
      {"missing file with a picture asked for",
       {"--png", "out.png", "NOPE.BBS"},
       1,
       "",
       "kestra-view: cannot read 'NOPE.BBS': No such file or directory\n"},
      {"empty file", {"EMPTY.BBS"}, 0, "", ""},
  };
  // A run that could not be started keeps the exitStatus of -1, or gives 126 or 127, and none of
  // these is expected by a case.
  for (const auto& c : cases) {
    const ChildResult result = RunChild(ViewCommandLine(c.args), Dir());
    EXPECT_EQ(result.exitStatus, c.status) << c.name;
    EXPECT_EQ(result.out, c.out) << c.name;
    EXPECT_EQ(result.err, c.err) << c.name;
  }
  // The case with both --png and a missing input must fail before the picture file is created.
  EXPECT_FALSE(scratch_.Exists("out.png")) << "no picture of a file that cannot be read";
}

TEST_F(ViewCommand, UnreadableFile) {
  // Permission bits do not stop root, so the file below would be read and the test would fail for
  // no fault of the viewer.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads any file; run as another user to check this";
  scratch_.Write("LOCKED.BBS", "x");
  // Mode 0 takes the read right from the owner too. The scratch directory can still be removed,
  // because deleting a file needs rights on its directory, not on the file.
  ASSERT_EQ(::chmod((scratch_.path() / "LOCKED.BBS").c_str(), 0), 0);
  const ChildResult result = RunChild(ViewCommandLine({"LOCKED.BBS"}), Dir());
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.err, "kestra-view: cannot read 'LOCKED.BBS': Permission denied\n");
}

// Help that was asked for is a success: it goes to standard output with status 0, where the usage
// errors write to standard error.
TEST_F(ViewCommand, Help) {
  const ChildResult result = RunChild(ViewCommandLine({"--help"}), Dir());
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.out, kViewHelp);
  EXPECT_EQ(result.err, "");
}

// Standard output is a pipe here, so the plain golden is due with or without NO_COLOR. The nullopt
// removes a NO_COLOR that the test run itself may have inherited.
TEST_F(ViewCommand, PlainTextWhenNotATerminal) {
  for (const auto& env : {testing::EnvironmentChanges{{"NO_COLOR", std::nullopt}},
                          testing::EnvironmentChanges{{"NO_COLOR", "1"}}}) {
    const ChildResult result = RunChild(ViewCommandLine({"UPLOADS.BBS"}), Dir(), env);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out, ReadGolden("sample_report.txt"));
    EXPECT_EQ(result.err, "");
  }
}

// Passes the option in both its forms, the value as an argument of its own and after "=".
TEST_F(ViewCommand, BoardName) {
  const ChildResult result =
      RunChild(ViewCommandLine({"--bbs-name", "The Kestrel's Nest", "UPLOADS.BBS"}), Dir());
  EXPECT_EQ(result.exitStatus, 0);
  // The line end before the text ties the match to the start of a line, and the one after it shows
  // that nothing follows the name.
  EXPECT_NE(result.out.find("\n These files were uploaded on 12-23-26 to:  The Kestrel's Nest\n"),
            std::string::npos)
      << result.out;
  // A name typed in UTF-8 is shown in the code page's characters where it has them.
  const ChildResult accented =
      RunChild(ViewCommandLine({"--bbs-name=Caf\u00E9 \u2592\u20AC", "UPLOADS.BBS"}), Dir());
  EXPECT_EQ(accented.exitStatus, 0);
  // Code page 437 has the accented e and the shade block, so both come back as typed; it has no
  // euro sign, which turns into "?".
  EXPECT_NE(accented.out.find(" to:  Caf\u00E9 \u2592?\n"), std::string::npos) << accented.out;
}

TEST_F(ViewCommand, HtmlPage) {
  const ChildResult result = RunChild(ViewCommandLine({"--html", "UPLOADS.BBS"}), Dir());
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.out, ReadGolden("sample_report.html"));
  EXPECT_EQ(result.err, "");
}

TEST_F(ViewCommand, PngPicture) {
  const ChildResult result =
      RunChild(ViewCommandLine({"--png", "report.png", "UPLOADS.BBS"}), Dir());
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
  const std::string png = scratch_.Read("report.png");
  // The checks below read up to byte 23: 8 bytes of signature, 4 of chunk length, 4 of chunk type,
  // then width at 16 and height at 20. Stopping here keeps a short file from being read past its
  // end.
  ASSERT_GE(png.size(), 24u);
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  // The first chunk is IHDR: width and height as 4-byte big-endian numbers.
  const auto number = [&](std::size_t at) {
    // The casts keep bytes above 127 from turning negative. A width of 640 is stored as 0, 0, 2,
    // 128, that is 2 * 256 + 128; as a signed char the last byte would be -128 and spoil the upper
    // bits.
    return (static_cast<unsigned char>(png[at]) << 24) |
           (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  EXPECT_EQ(number(16), 640);
  EXPECT_EQ(number(20), 14 * 16) << "14 rows of 16 pixels";
}

TEST_F(ViewCommand, FullStandardOutput) {
  // Every write to /dev/full fails with "No space left on device", so the viewer has to notice a
  // failed write to get status 1. The output does not pass through the pipe, which is why
  // result.out is not checked.
  const ChildResult result = RunChild(ViewCommandLine({"UPLOADS.BBS"}), Dir(), {}, "/dev/full");
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.err, "kestra-view: cannot write standard output: No space left on device\n");
}

// A long page and the rows of a long picture wait in a temporary file in TMPDIR (in /tmp when
// it is empty), which is gone again afterwards; one that cannot be made there fails with exit
// status 1 and leaves no picture. (A long picture that is drawn is TallPictures'.)
TEST_F(ViewCommand, TheTemporaryFileIsMadeInTmpdir) {
  // A row is 51 bytes plus its number, so the 20,000 rows make a file of 1,108,890 bytes.
  std::string display;
  for (int row = 0; row < 20'000; ++row) {
    display += "@0A@LINE " + std::to_string(row) + " of a display too long to hold in memory\r\n";
  }
  scratch_.Write("LONG.BBS", display);
  // This run, with whatever TMPDIR the test inherited, gives the page that the later runs must
  // repeat byte for byte.
  const std::string shown = RunChild(ViewCommandLine({"--html", "LONG.BBS"}), Dir()).out;
  // The page has to pass 1 MiB (1,048,576 bytes); a shorter one might need no temporary file, and
  // the cases below would prove nothing.
  ASSERT_GT(shown.size(), std::size_t{1} << 20) << "the page is held in memory";
  const fs::path temporaries = scratch_.path() / "temporaries";
  fs::create_directory(temporaries);
  // This directory is never created, so making a file in it fails.
  const std::string missing = (scratch_.path() / "missing").string();
  const std::string noSuchDirectory =
      "kestra-view: cannot write a temporary file: No such file or directory\n";
  // The cases back each other up: an empty directory after a good run would also be found if
  // TMPDIR were ignored, and the failures with a missing one rule that out.
  static const struct {
    const char* name;
    std::vector<std::string> args;
    bool tmpdirMissing;
  } cases[] = {
      {"page", {"--html", "LONG.BBS"}, false},
      {"page, TMPDIR missing", {"--html", "LONG.BBS"}, true},
      {"picture, TMPDIR missing", {"--png", "long.png", "LONG.BBS"}, true},
  };
  for (const auto& c : cases) {
    const ChildResult result =
        RunChild(ViewCommandLine(c.args), Dir(),
                 {{"TMPDIR", c.tmpdirMissing ? missing : temporaries.string()}});
    EXPECT_EQ(result.exitStatus, c.tmpdirMissing ? 1 : 0) << c.name;
    EXPECT_EQ(result.err, c.tmpdirMissing ? noSuchDirectory : "") << c.name;
    // On failure standard output must be empty, so no part of the page may go out before the
    // temporary file is needed.
    EXPECT_EQ(result.out, c.tmpdirMissing ? "" : shown) << c.name;
    EXPECT_FALSE(fs::exists(scratch_.path() / "long.png")) << c.name;
    EXPECT_TRUE(fs::is_empty(temporaries)) << c.name;
  }
  // TMPDIR is set but empty here, which differs from unset: taken literally it names no directory,
  // and the run must still succeed.
  const ChildResult empty =
      RunChild(ViewCommandLine({"--html", "LONG.BBS"}), Dir(), {{"TMPDIR", ""}});
  EXPECT_EQ(empty.exitStatus, 0);
  EXPECT_EQ(empty.out, shown);
}

// An output that is the file shown, by any name, is refused before anything is written.
TEST_F(ViewCommand, AnOutputThatIsTheInputIsRefused) {
  // A hard link gives the same file a second name. Comparing names would miss it, so the viewer
  // has to recognise the file itself.
  ASSERT_EQ(
      ::link((scratch_.path() / "UPLOADS.BBS").c_str(), (scratch_.path() / "TODAY.BBS").c_str()),
      0);
  const std::string report = SampleReport();
  // The cases cover both ways out, --png and standard output, and both ways in, a named file and
  // "-" for standard input. Those that send standard output to the file must be refused although
  // the viewer did not open it.
  static const struct {
    const char* name;
    std::vector<std::string> args;
    const char* outPath;  // standard output, relative to the test's directory
    const char* inPath;   // standard input
    const char* message;
  } cases[] = {
      {"--png over the file",
       {"--png", "UPLOADS.BBS", "UPLOADS.BBS"},
       "",
       "",
       "kestra-view: 'UPLOADS.BBS' is the file being shown: it would be written over\n"},
      {"--png over another name of the file",
       {"--png", "TODAY.BBS", "UPLOADS.BBS"},
       "",
       "",
       "kestra-view: 'TODAY.BBS' is the file being shown: it would be written over\n"},
      {"--png over standard input",
       {"--png", "UPLOADS.BBS", "-"},
       "",
       "UPLOADS.BBS",
       "kestra-view: 'UPLOADS.BBS' is the file being shown: it would be written over\n"},
      {"standard output the file",
       {"UPLOADS.BBS"},
       "TODAY.BBS",
       "",
       "kestra-view: standard output is the file being shown: it would be written over\n"},
      {"--html to the file",
       {"--html", "TODAY.BBS"},
       "UPLOADS.BBS",
       "",
       "kestra-view: standard output is the file being shown: it would be written over\n"},
  };
  for (const auto& c : cases) {
    // RunChild empties the file it opens for standard output, and in the cases with an outPath
    // that is the report itself, so each case starts from a full one.
    scratch_.Write("UPLOADS.BBS", report);
    // RunChild opens these paths from the test's own directory, so they are made absolute; an
    // empty string keeps its defaults, the pipe and /dev/null.
    const std::string out = *c.outPath ? (scratch_.path() / c.outPath).string() : "";
    const std::string in = *c.inPath ? (scratch_.path() / c.inPath).string() : "";
    const ChildResult result = RunChild(ViewCommandLine(c.args), Dir(), {}, out, in);
    EXPECT_EQ(result.exitStatus, 2) << c.name;
    EXPECT_EQ(result.out, "") << c.name;
    EXPECT_EQ(result.err, std::string(c.message) + std::string(kTryHelp)) << c.name;
    // Standard output opened by the shell's rules is emptied before the viewer starts.
    if (!*c.outPath) {
      EXPECT_EQ(scratch_.Read("UPLOADS.BBS"), report) << c.name;
    }
  }
}

// The same directory and report, for the runs on a pseudo-terminal, where the screen clear, the
// colours and the pause come into play.
class ViewTerminal : public ViewCommand {};

// A signal during the pause gives the terminal back (line editing, echo and the interrupt key)
// and ends the viewer as that signal.
TEST_F(ViewTerminal, ASignalAtThePauseGivesTheTerminalBack) {
  // With these three bits on, the terminal collects whole lines, echoes what is typed and turns
  // the interrupt key into a signal.
  constexpr unsigned kCooked = ICANON | ECHO | ISIG;
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    TerminalChild child(ViewCommandLine({"UPLOADS.BBS"}), Dir(),
                        {{"NO_COLOR", "1"}, {"TERM", "xterm"}});
    // Seeing the prompt first makes sure the viewer has reached the pause. As the modes are read
    // right after it, they must be off before the prompt is printed.
    ASSERT_TRUE(child.ReadUntil(Prompt()).ends_with(Prompt())) << signal;
    EXPECT_EQ(child.LocalModes() & kCooked, 0u) << "waiting for the key, signal " << signal;
    child.Signal(signal);
    // Gives 143 for SIGTERM, 129 for SIGHUP and 130 for SIGINT.
    EXPECT_EQ(child.Finish(), 128 + signal) << signal;
    // The modes belong to the terminal, not to the process, so they can still be read after the
    // viewer has ended, as long as child holds the master side.
    EXPECT_EQ(child.LocalModes() & kCooked, kCooked) << signal;
  }
}

TEST_F(ViewTerminal, ColourOnATerminalAndAKeyAtThePause) {
  TerminalChild child(ViewCommandLine({"UPLOADS.BBS"}), Dir(),
                      {{"NO_COLOR", std::nullopt}, {"TERM", "xterm"}});
  // The report ends in @PAUSE@ and a line end: all but that line end comes before the key,
  // and the prompt is in the light red the report is in there.
  const PausedReport shown =
      ShownWithPrompt(OnTerminal(ReadGolden("sample_report.ansi")), Prompt("\x1b[91;40m"));
  EXPECT_EQ(child.ReadUntil(shown.beforeKey), shown.beforeKey);
  // The first read stops as soon as the prompt is complete; this one listens for another 300 ms,
  // to catch a viewer that carries on without a key.
  EXPECT_EQ(child.ReadFor(300), shown.beforeKey) << "nothing more until a key is pressed";
  child.Type('x');
  EXPECT_EQ(child.Finish(), 0);
  // Comparing the whole output also shows that the typed x was not echoed.
  EXPECT_EQ(child.shown(), shown.whole);
}

TEST_F(ViewTerminal, NoColourKeepsTheClearAndThePause) {
  TerminalChild child(ViewCommandLine({"UPLOADS.BBS"}), Dir(),
                      {{"NO_COLOR", "1"}, {"TERM", "xterm"}});
  // NO_COLOR takes away the colours but not the control of the screen: the cursor still goes home
  // and the screen is cleared before the plain text. The prompt has no colour either.
  const PausedReport shown =
      ShownWithPrompt("\x1b[H\x1b[2J" + OnTerminal(ReadGolden("sample_report.txt")), Prompt());
  EXPECT_EQ(child.ReadUntil(shown.beforeKey), shown.beforeKey);
  child.Type(' ');
  EXPECT_EQ(child.Finish(), 0);
  EXPECT_EQ(child.shown(), shown.whole);
}

TEST_F(ViewTerminal, DumbTerminalGetsPlainTextAndStillPauses) {
  TerminalChild child(ViewCommandLine({"UPLOADS.BBS"}), Dir(),
                      {{"NO_COLOR", std::nullopt}, {"TERM", "dumb"}});
  // No clear sequence is expected here, unlike with xterm: a dumb terminal gets no escape
  // sequences, and the prompt is erased with backspaces and blanks alone.
  const PausedReport shown = ShownWithPrompt(OnTerminal(ReadGolden("sample_report.txt")), Prompt());
  EXPECT_EQ(child.ReadUntil(shown.beforeKey), shown.beforeKey);
  child.Type('x');
  EXPECT_EQ(child.Finish(), 0);
  EXPECT_EQ(child.shown(), shown.whole);
}

TEST_F(ViewTerminal, NoPauseWithoutAKeyboard) {
  TerminalChild child(ViewCommandLine({"UPLOADS.BBS"}), Dir(),
                      {{"NO_COLOR", "1"}, {"TERM", "xterm"}}, testing::ChildInput::NullDevice);
  // No key is typed. A viewer that paused all the same would stay silent for 10 seconds, be killed
  // by Finish and give 137 instead of 0.
  EXPECT_EQ(child.Finish(), 0);
  // Output is still a terminal, so the clear is kept; the prompt and the bytes that erase it must
  // both be missing.
  EXPECT_EQ(child.shown(), "\x1b[H\x1b[2J" + OnTerminal(ReadGolden("sample_report.txt")));
}

TEST_F(ViewTerminal, PauseInTheMiddle) {
  // SECOND follows the pause code on the same line, so it has to start in the first column once
  // the prompt has been erased.
  scratch_.Write("PAGES.BBS", "FIRST\r\n@PAUSE@SECOND\r\n");
  TerminalChild child(ViewCommandLine({"PAGES.BBS"}), Dir(),
                      {{"NO_COLOR", "1"}, {"TERM", "xterm"}});
  const std::string beforeKey = "FIRST\r\n" + Prompt();
  EXPECT_EQ(child.ReadUntil(beforeKey), beforeKey);
  EXPECT_EQ(child.ReadFor(300), beforeKey) << "SECOND waits for a key";
  // Enter is a telling key here: if it were echoed, a stray line end would show up in the output
  // compared below.
  child.Type('\r');
  EXPECT_EQ(child.Finish(), 0);
  EXPECT_EQ(child.shown(), beforeKey + kPromptErased + "SECOND\r\n") << "the key is not echoed";
}

}  // namespace
}  // namespace kestra
