// The command line and the texts it can ask for.
#include "run/command_line.h"

#include <string_view>

#include "version.h"

namespace kestra {

namespace {

// The first line must stay the usage line, ending in "\n", because RefusalText prints the text up
// to there. Keep every line within 79 characters.
constexpr std::string_view kUsage =
    "Usage: kestra [--check | --help | --version]\n"
    "Writes the day's upload report from a BBS's activity logs. Run it in the\n"
    "directory that holds its files (names match ignoring case):\n"
    "  KESTRA.EXC      read: the file areas left out of the report\n"
    "  KESTRA.DAT      read: line 1 the report's path and base name, then the\n"
    "                  activity log extensions\n"
    "  ACTIVITY.<ext>  read: the activity logs\n"
    "  <path>.BBS      written afresh on every run: the report\n"
    "  KESTRA.ERR      appended to when a run fails: the date, time and reason\n"
    "\n"
    "Options:\n"
    "  --check         read KESTRA.EXC and KESTRA.DAT, look for the logs, write\n"
    "                  nothing: print what a run would do and any warning\n"
    "  -h, --help      print this text\n"
    "  -V, --version   print the version and the way the logs are read\n"
    "An argument that begins with - and is no option above is refused; any other\n"
    "argument is ignored.\n"
    "\n"
    "Exit status: 0 the report was written; 1 the run failed (the reason is in\n"
    "KESTRA.ERR and on standard error); a run stopped by SIGINT, SIGTERM or SIGHUP\n"
    "before its report is in place ends as that signal; 2 an option was refused.\n"
    "--check: 0 a run would write the report with nothing to warn about, 1 it\n"
    "would fail or there is a warning. Warnings about KESTRA.DAT and KESTRA.EXC\n"
    "go to standard error and change nothing else.\n"
    "\n"
    "Environment:\n"
    "  KESTRA_DRIVE_<letter>  the host directory of a DOS drive in the report's\n"
    "                         path: KESTRA_DRIVE_C=/srv/bbs/c for C:\\WILDCAT\\NEWUP\n"
    "  KESTRA_SCAN_PATH       line, portable, avx2 or avx512: the way the logs are\n"
    "                         read, for tests and bug reports (default: the fastest\n"
    "                         the processor runs; --version names it); one it cannot\n"
    "                         run is refused with exit status 2\n"
    "  TERM                   the terminal the progress screen is drawn on; nothing\n"
    "                         is drawn when output is not a terminal, or TERM is\n"
    "                         unset or dumb\n";

// The request an option makes, or Run for any other argument.
CommandRequest Option(std::string_view argument) {
  // Names match whole and by case, so "--Help" and "--check=yes" give Run. For an argument that
  // begins with "-", RefusedArgument takes that Run to mean an unknown option.
  if (argument == "--check") return CommandRequest::Check;
  if (argument == "--help" || argument == "-h") return CommandRequest::Help;
  if (argument == "--version" || argument == "-V") return CommandRequest::Version;
  return CommandRequest::Run;
}

}  // namespace

CommandRequest ReadCommandLine(int argc, const char* const* argv) {
  // Looks at all arguments before any option is obeyed, so "--help --versions" is refused and
  // prints no help. An empty result can only mean that nothing was refused, as a refused argument
  // has at least its "-".
  if (!RefusedArgument(argc, argv).empty()) return CommandRequest::Refused;
  // Starts at 1 to pass over the program's name.
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--") break;
    const CommandRequest request = Option(argument);
    // The first option wins: "event --version --help" asks for the version.
    if (request != CommandRequest::Run) return request;
  }
  return CommandRequest::Run;
}

std::string RefusedArgument(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // Must come before the test below: "--" begins with "-" and is no option, so it would itself
    // be refused.
    if (argument == "--") break;
    // "NIGHTLY" and "/B" fail the first condition and "-h" the second; "-v" and a lone "-" meet
    // both and are refused. An empty argument does not begin with "-" and is passed over.
    if (argument.starts_with('-') && Option(argument) == CommandRequest::Run) {
      return std::string(argument);
    }
  }
  return {};
}

std::string RefusalText(std::string_view argument) {
  std::string text = "kestra: unknown option '";
  text.append(argument).append("'\n");
  // The + 1 keeps the line end, so the refusal comes to two whole lines.
  text.append(kUsage.substr(0, kUsage.find('\n') + 1));
  return text;
}

std::string UsageText() { return std::string(kUsage); }

// Built from kVersion, so a new version number needs no change here.
std::string VersionText() {
  std::string text = "kestra ";
  text.append(kVersion).append("\n");
  return text;
}

}  // namespace kestra
