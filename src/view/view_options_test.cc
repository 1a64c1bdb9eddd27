/*
 * Checks the command line parser and the help text. The parser tests are tables of argument lists:
 * accepted ones are parsed and flattened by Describe into one string to compare, rejected ones
 * must throw UsageError with an exact message. Each failure carries the case's name, so a new case
 * needs only a new row. The last test searches the help for the options and measures its lines.
 */
#include "view/view_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "view/view_error.h"

namespace kestra {
namespace {

// Output, PNG path, board name and file are printed even when empty, so a value that lands in the
// wrong field changes the string. Help, version and colour add text only when they differ from the
// defaults: "--color=auto" and no --color at all describe alike, while "--color=never" adds "
// color=never".
std::string Describe(const ViewOptions& o) {
  const char* output = o.output == ViewOutput::Html  ? "html"
                       : o.output == ViewOutput::Png ? "png"
                                                     : "screen";
  return std::string(output) + " png=" + o.pngPath + " bbs=" + o.boardName + " file=" + o.file +
         (o.help ? " help" : "") + (o.version ? " version" : "") +
         (o.colour == ColourChoice::Always  ? " color=always"
          : o.colour == ColourChoice::Never ? " color=never"
                                            : "");
}

TEST(ParseViewOptions, ReadsTheCommandLine) {
  // The argument views point at string literals, which live for the whole program, so the table
  // can be static.
  static const struct {
    const char* name;
    std::vector<std::string_view> args;
    std::string options;
  } cases[] = {
      {"file alone", {"UPLOADS.BBS"}, "screen png= bbs=your BBS file=UPLOADS.BBS"},
      {"html", {"--html", "R.BBS"}, "html png= bbs=your BBS file=R.BBS"},
      {"html after the file", {"R.BBS", "--html"}, "html png= bbs=your BBS file=R.BBS"},
      {"png with its value next",
       {"--png", "out.png", "R.BBS"},
       "png png=out.png bbs=your BBS file=R.BBS"},
      {"png with =", {"--png=out.png", "R.BBS"}, "png png=out.png bbs=your BBS file=R.BBS"},
      {"board name",
       {"--bbs-name", "The Kestrel's Nest", "R.BBS"},
       "screen png= bbs=The Kestrel's Nest file=R.BBS"},
      {"board name with =", {"--bbs-name=A=B", "R.BBS"}, "screen png= bbs=A=B file=R.BBS"},
      {"empty board name", {"--bbs-name=", "R.BBS"}, "screen png= bbs= file=R.BBS"},
      {"file after --", {"--", "--html"}, "screen png= bbs=your BBS file=--html"},
      {"dash is a file", {"-"}, "screen png= bbs=your BBS file=-"},
      {"help", {"--help"}, "screen png= bbs=your BBS file= help"},
      {"help wins over a missing file",
       {"--html", "--help"},
       "screen png= bbs=your BBS file= help"},
      {"version", {"--version"}, "screen png= bbs=your BBS file= version"},
      {"short help", {"-h"}, "screen png= bbs=your BBS file= help"},
      {"short help with a file", {"-h", "R.BBS"}, "screen png= bbs=your BBS file= help"},
      {"colour always",
       {"--color=always", "R.BBS"},
       "screen png= bbs=your BBS file=R.BBS color=always"},
      {"colour never", {"--color=never", "-"}, "screen png= bbs=your BBS file=- color=never"},
      {"colour auto", {"--color=auto", "R.BBS"}, "screen png= bbs=your BBS file=R.BBS"},
      {"bare colour is always",
       {"--color", "R.BBS"},
       "screen png= bbs=your BBS file=R.BBS color=always"},
      {"last colour wins",
       {"--color=never", "--color=always", "R.BBS"},
       "screen png= bbs=your BBS file=R.BBS color=always"},
      {"colour with html",
       {"--html", "--color=never", "R.BBS"},
       "html png= bbs=your BBS file=R.BBS color=never"},
  };
  // An exception from the parser isn't caught here: it ends the test as a failure, and the later
  // rows don't run.
  for (const auto& c : cases) {
    EXPECT_EQ(Describe(ParseViewOptions(c.args)), c.options) << c.name;
  }
}

// The messages are compared whole, so rewording one in the parser means changing its row here.
// Rows with two possible complaints also fix which comes first: "--html" alone is reported as a
// missing file.
TEST(ParseViewOptions, RejectsAWrongCommandLine) {
  static const struct {
    const char* name;
    std::vector<std::string_view> args;
    std::string message;
  } cases[] = {
      {"nothing", {}, "no display file given"},
      {"options only", {"--html"}, "no display file given"},
      {"two files", {"A.BBS", "B.BBS"}, "one display file at a time: got 'A.BBS' and 'B.BBS'"},
      {"unknown long option", {"--colour", "R.BBS"}, "unknown option '--colour'"},
      {"unknown short option", {"-x", "R.BBS"}, "unknown option '-x'"},
      {"unknown option with value", {"--size=3", "R.BBS"}, "unknown option '--size'"},
      {"png without value", {"R.BBS", "--png"}, "option '--png' needs a value"},
      {"png with empty value", {"--png=", "R.BBS"}, "option '--png' needs a file name"},
      {"bbs-name without value", {"R.BBS", "--bbs-name"}, "option '--bbs-name' needs a value"},
      {"html with a value", {"--html=yes", "R.BBS"}, "option '--html' takes no value"},
      {"help with a value", {"--help=me"}, "option '--help' takes no value"},
      {"colour with a wrong value",
       {"--color=yes", "R.BBS"},
       "option '--color' takes auto, always or never, not 'yes'"},
      {"colour with an empty value",
       {"--color=", "R.BBS"},
       "option '--color' takes auto, always or never, not ''"},
      {"short help with a value", {"-h=1"}, "option '-h' takes no value"},
      {"html and png",
       {"--html", "--png", "o.png", "R.BBS"},
       "--html and --png cannot be used together"},
  };
  for (const auto& c : cases) {
    try {
      // The result is dropped, as only the throw matters. Reaching the next line means the
      // arguments were accepted; ADD_FAILURE records that without leaving the loop, so the
      // remaining rows are still checked. An exception of another type passes the catch and fails
      // the test.
      ParseViewOptions(c.args);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const UsageError& error) {
      EXPECT_EQ(std::string(error.what()), c.message) << c.name;
    }
  }
}

// The closing newline checked here also matters to the line loop below, which measures only text
// that ends in one.
TEST(ViewHelp, NamesEveryOptionAndFitsAnEightyColumnTerminal) {
  const std::string_view help = kViewHelp;
  EXPECT_TRUE(help.starts_with("Usage: kestra-view ")) << help;
  EXPECT_TRUE(help.ends_with("\n"));
  // This list is kept by hand: an option added to the parser is not looked for in the help until
  // it is added here too.
  for (const char* option : {"--html", "--png OUT.png", "--bbs-name NAME", "--color=WHEN", "-h",
                             "--help", "--version", "Exit status: 0"}) {
    EXPECT_NE(help.find(option), std::string_view::npos) << option;
  }
  // A line of 80 columns already wraps on a terminal that moves the cursor on at the edge.
  size_t start = 0;
  // Counts bytes, which equal columns because the help text is plain ASCII. The first line ends at
  // offset 76, so it measures 76 and the next one starts at 77.
  for (size_t end = help.find('\n'); end != std::string_view::npos; end = help.find('\n', start)) {
    EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
    start = end + 1;
  }
}

}  // namespace
}  // namespace kestra
