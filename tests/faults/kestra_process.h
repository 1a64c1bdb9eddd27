// Fault tests: the built kestra binary run as a child process in a scratch directory.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace kestra::faults {

// How a finished kestra process ended and what it printed.
struct ProcessResult {
  int exitStatus = -1;  // the exit status, or -1 when a signal ended the process
  int signal = 0;       // the signal that ended the process, or 0
  std::string out;      // standard output
  std::string err;      // standard error
};

// Where a kestra process writes its standard error.
enum class ErrorOutput { Captured, ClosedPipe };

// The command line and environment of a kestra process: the test's environment without any
// KESTRA_DRIVE_<letter>, then these variables set (in place of the test's own of a name).
struct Invocation {
  std::vector<std::string> arguments;
  std::vector<std::pair<std::string, std::string>> environment;
  bool outputPipe = false;  // standard output a pipe that Wait reads to its end
};

// A kestra process started in a directory, standard output and error captured in files (or
// standard error a pipe whose reader has gone) and standard input from /dev/null.
class KestraProcess {
 public:
  explicit KestraProcess(const std::filesystem::path& directory,
                         ErrorOutput errorOutput = ErrorOutput::Captured,
                         const Invocation& invocation = {});
  ~KestraProcess();
  KestraProcess(const KestraProcess&) = delete;
  KestraProcess& operator=(const KestraProcess&) = delete;

  pid_t pid() const { return pid_; }
  void Signal(int signal) const;
  // True once the process has ended; Wait then returns at once.
  bool Ended();
  // Waits for the end and collects the output.
  ProcessResult Wait();

 private:
  pid_t pid_ = -1;
  int status_ = 0;
  bool ended_ = false;
  int outFd_ = -1;
  int errFd_ = -1;
  int outPipe_ = -1;  // the reading end, when standard output is a pipe
};

// Runs kestra in directory to its end.
ProcessResult RunKestra(const std::filesystem::path& directory,
                        ErrorOutput errorOutput = ErrorOutput::Captured,
                        const Invocation& invocation = {});

}  // namespace kestra::faults
