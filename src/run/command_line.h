// kestra's command line: a run, a check, or the usage or version asked for. An argument that
// begins with "-" and is no option of kestra's is refused; any other argument is ignored,
// because the BBS's nightly events may pass arguments of their own.
#pragma once

#include <string>
#include <string_view>

namespace kestra {

enum class CommandRequest {
  Run,
  Check,    // --check
  Help,     // --help or -h
  Version,  // --version or -V
  Refused,  // an option kestra does not know
};

// Refused when an argument before "--" begins with "-" and is none of --check, --help, -h,
// --version and -V ("-" alone included); otherwise the first of those decides, and without one
// it is a run. Arguments after "--" are ignored.
CommandRequest ReadCommandLine(int argc, const char* const* argv);

// The first argument that ReadCommandLine refuses, or empty.
std::string RefusedArgument(int argc, const char* const* argv);

// What a refused option prints on standard error: the option named, then the usage line.
std::string RefusalText(std::string_view argument);

// What --help prints: the files, the directory, the exit statuses and the environment.
std::string UsageText();

// What --version prints: "kestra 2.0.0" and a line end.
std::string VersionText();

}  // namespace kestra
