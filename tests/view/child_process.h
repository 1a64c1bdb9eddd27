// Test support: running a built program as a child process, with pipes or on a
// pseudo-terminal, so its exit status, output and messages can be checked exactly.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestra::testing {

// Environment changes for the child: a value sets the variable, nullopt removes it.
using EnvironmentChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

struct ChildResult {
  int exitStatus = -1;  // 128 + the signal's number when ended by a signal
  std::string out;
  std::string err;
};

// Runs argv (argv[0] a path) in directory dir, standard input from /dev/null (or the file
// inPath names, relative to the current directory) and standard output and error to pipes,
// unless outPath names a file for standard output.
ChildResult RunChild(const std::vector<std::string>& argv, const std::string& dir,
                     const EnvironmentChanges& env = {}, const std::string& outPath = {},
                     const std::string& inPath = {});

// Where a child on a pseudo-terminal reads its standard input from.
enum class ChildInput { Terminal, NullDevice };

// A child on an 80 x 25 pseudo-terminal: standard output and error are the terminal, and so
// is standard input unless input says /dev/null.
class TerminalChild {
 public:
  TerminalChild(const std::vector<std::string>& argv, const std::string& dir,
                const EnvironmentChanges& env = {}, ChildInput input = ChildInput::Terminal);
  ~TerminalChild();
  TerminalChild(const TerminalChild&) = delete;
  TerminalChild& operator=(const TerminalChild&) = delete;

  // Reads the terminal until what it has shown ends with text, or timeoutMs passes with no
  // new output; returns everything shown so far.
  std::string ReadUntil(std::string_view text, int timeoutMs = 10000);
  // Everything shown so far and in the next quietMs of waiting.
  std::string ReadFor(int quietMs);
  // Types one key. Throws std::runtime_error if the terminal takes none.
  void Type(char key);
  // Sends the child a signal.
  void Signal(int signal) const;
  // The terminal's local modes (ICANON, ECHO, ISIG, ...), as the child set or left them.
  unsigned LocalModes() const;
  // Reads to the end of the output and returns the exit status (128 + signal if killed). A
  // child silent for 10 seconds without ending is killed.
  int Finish();
  const std::string& shown() const { return shown_; }

 private:
  enum class ReadResult { Data, End, Timeout };
  // Reads what is ready within timeoutMs.
  ReadResult ReadSome(int timeoutMs);

  pid_t pid_ = -1;
  int master_ = -1;
  std::string shown_;
};

// The command line of the built kestra-view (KESTRA_VIEW, which CTest sets) with args.
std::vector<std::string> ViewCommandLine(std::vector<std::string> args);

// What a terminal shows for text: its line discipline sends each "\n" as CR LF.
std::string OnTerminal(std::string_view text);

}  // namespace kestra::testing
