// Reading kestra-view's command line.
#include "view/view_options.h"

#include <optional>
#include <vector>

#include "view/view_error.h"

namespace kestra {

// Turns the arguments after the program name into a ViewOptions, or throws UsageError with the
// message for the user. One pass sorts each argument into a file name or an option and stores its
// value at once. Checks that concern several arguments wait until the pass is over, so --html with
// --png is refused in either order. The string views used on the way point into the caller's
// arguments, while the result holds strings of its own.
const std::string_view kViewHelp =
    "Usage: kestra-view [--html | --png OUT.png] [--bbs-name NAME] [--color=WHEN]\n"
    "                   FILE\n"
    "\n"
    "Shows a Wildcat! display file, such as the upload report that kestra writes,\n"
    "the way the BBS shows it to a caller: code page 437 characters, @-code\n"
    "colours, 80 columns. FILE - reads standard input.\n"
    "\n"
    "  --html           write the display to standard output as one HTML page\n"
    "  --png OUT.png    draw the display as a PNG picture in OUT.png (640 pixels\n"
    "                   wide, 16 pixels a row)\n"
    "  --bbs-name NAME  the board's name, shown for @BBS@ (default: your BBS)\n"
    "  --color=WHEN     colour the text: auto (on a terminal, unless NO_COLOR is\n"
    "                   set), always (also into a pipe, for less -R) or never\n"
    "  -h, --help       show this help and exit\n"
    "  --version        show the version and exit\n"
    "\n"
    "On a terminal @CLS@ clears the screen and @PAUSE@ shows \"Press a key\" and\n"
    "waits for one; otherwise the display is written as text.\n"
    "\n"
    "Exit status: 0 if shown, 1 if FILE cannot be read or the output cannot be\n"
    "written, 2 if the command line is wrong.\n";

namespace {

struct Argument {
  std::string_view name;                  // "--png" for "--png=OUT.png"
  // "--png" leaves this unset, while "--png=" sets it to an empty string; takeValue and noValue
  // depend on the difference.
  std::optional<std::string_view> value;  // given after "="
};

Argument SplitOption(std::string_view arg) {
  // Only the first "=" splits: "--png=a=b.png" gives the name "--png" and the value "a=b.png".
  const auto equals = arg.find('=');
  if (equals == std::string_view::npos) return {arg, std::nullopt};
  return {arg.substr(0, equals), arg.substr(equals + 1)};
}

ColourChoice ParseColourChoice(std::string_view value) {
  if (value == "auto") return ColourChoice::Auto;
  if (value == "always") return ColourChoice::Always;
  if (value == "never") return ColourChoice::Never;
  // The match is exact, so "--color=" and "--color=Always" end here too.
  throw UsageError("option '--color' takes auto, always or never, not '" + std::string(value) +
                   "'");
}

}  // namespace

ViewOptions ParseViewOptions(std::span<const std::string_view> args) {
  ViewOptions options;
  std::vector<std::string_view> files;
  bool html = false;
  bool png = false;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // A lone "-" starts like an option but is a file name, so it is tested before the options.
    // After "--" even "-x" counts as a file.
    if (optionsEnded || arg == kStandardInputName || !arg.starts_with("-")) {
      files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    const Argument option = SplitOption(arg);
    // Taking the next argument moves the loop's own i past it, so a value is not read again as a
    // file or option. It is taken as it stands, even when it starts with "-".
    const auto takeValue = [&]() -> std::string {
      if (option.value) return std::string(*option.value);
      if (i + 1 >= args.size()) {
        throw UsageError("option '" + std::string(option.name) + "' needs a value");
      }
      return std::string(args[++i]);
    };
    const auto noValue = [&] {
      if (option.value) {
        throw UsageError("option '" + std::string(option.name) + "' takes no value");
      }
    };
    if (option.name == "--help" || option.name == "-h") {
      noValue();
      options.help = true;
    } else if (option.name == "--version") {
      noValue();
      options.version = true;
    } else if (option.name == "--html") {
      noValue();
      html = true;
    } else if (option.name == "--png") {
      png = true;
      options.pngPath = takeValue();
    } else if (option.name == "--color") {
      // The next argument is never used: in "--color never", never becomes a file name and the
      // colour is Always.
      options.colour = ParseColourChoice(option.value.value_or("always"));
    } else if (option.name == "--bbs-name") {
      options.boardName = takeValue();
    } else {
      throw UsageError("unknown option '" + std::string(option.name) + "'");
    }
  }
  // Help and version need no file, so they return before the checks below; a bad option anywhere
  // in the arguments has already thrown.
  if (options.help || options.version) return options;
  if (html && png) throw UsageError("--html and --png cannot be used together");
  // Catches "--png=" and an empty next argument, which takeValue lets through.
  if (png && options.pngPath.empty()) throw UsageError("option '--png' needs a file name");
  if (files.empty()) throw UsageError("no display file given");
  if (files.size() > 1) {
    throw UsageError("one display file at a time: got '" + std::string(files[0]) + "' and '" +
                     std::string(files[1]) + "'");
  }
  options.file = files[0];
  options.output = html ? ViewOutput::Html : png ? ViewOutput::Png : ViewOutput::Screen;
  return options;
}

}  // namespace kestra
