// kestra's command line: a run, or the usage or version asked for. Any other argument is
// ignored, because the BBS's nightly events may pass arguments of their own.
#pragma once

#include <string>

namespace kestra {

enum class CommandRequest {
  Run,
  Help,     // --help or -h
  Version,  // --version
};

// The first of --help, -h and --version among the arguments decides; without one it is a run.
CommandRequest ReadCommandLine(int argc, const char* const* argv);

// What --help prints: the files, the directory, the exit statuses and the environment.
std::string UsageText();

// What --version prints: "kestra 2.0.0" and a line end.
std::string VersionText();

}  // namespace kestra
