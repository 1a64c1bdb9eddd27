// Test support: child processes over pipes and pseudo-terminals.
#include "view/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace kestra::testing {
namespace {

// In the child: moves to dir, applies env and replaces the process with argv.
[[noreturn]] void ExecChild(const std::vector<std::string>& argv, const std::string& dir,
                            const EnvironmentChanges& env) {
  // Status 126 stands for a child that could not be set up, and 127 below for an execv that
  // failed, as in a shell. Leaving through _exit matters: a plain exit would run the test
  // program's own exit handlers and flush its buffered output a second time from the forked copy.
  if (::chdir(dir.c_str()) != 0) ::_exit(126);
  for (const auto& [name, value] : env) {
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
  // execv wants an array that ends in a null pointer, so two arguments make three entries. The
  // pointers borrow from argv, which stays alive until the process is replaced.
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  ::execv(args[0], args.data());
  ::_exit(127);
}

// Reaps pid and folds its wait status into one number: an exit with 2 gives 2, an end by SIGTERM
// (15) gives 143, and a wait that fails gives -1.
int WaitFor(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

ChildResult RunChild(const std::vector<std::string>& argv, const std::string& dir,
                     const EnvironmentChanges& env, const std::string& outPath,
                     const std::string& inPath) {
  int outPipe[2];
  int errPipe[2];
  // Close-on-exec keeps the spare pipe ends out of the program that is started; the copies dup2
  // makes on descriptors 0 to 2 do not carry the flag.
  if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Both paths are opened before ExecChild changes directory, so a relative one is taken from
    // the caller's directory, not from dir.
    const int in = ::open(inPath.empty() ? "/dev/null" : inPath.c_str(), O_RDONLY);
    const int out =
        outPath.empty() ? outPipe[1] : ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) ::_exit(126);
    ::dup2(in, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(errPipe[1], STDERR_FILENO);
    ExecChild(argv, dir, env);
  }
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  // Both pipes are drained together, since a child blocked on one full pipe would never finish the
  // other. The write ends had to be closed here first, or read would not report the end.
  ChildResult result;
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open = 2;
  while (open > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // Any event leads to a read, POLLHUP included, because a closed pipe may be reported without
      // POLLIN.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        // poll skips negative descriptors, so a finished stream drops out while the other goes on.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  result.exitStatus = WaitFor(pid);
  return result;
}

TerminalChild::TerminalChild(const std::vector<std::string>& argv, const std::string& dir,
                             const EnvironmentChanges& env, ChildInput input) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ == 0) {
    if (input == ChildInput::NullDevice) {
      const int in = ::open("/dev/null", O_RDONLY);
      if (in < 0 || ::dup2(in, STDIN_FILENO) < 0) ::_exit(126);
    }
    ExecChild(argv, dir, env);
  }
}

// Covers a test that stops before Finish. After Finish pid_ is -1, which kill would take as every
// process it may signal.
TerminalChild::~TerminalChild() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    WaitFor(pid_);
  }
  if (master_ >= 0) ::close(master_);
}

TerminalChild::ReadResult TerminalChild::ReadSome(int timeoutMs) {
  pollfd fd{master_, POLLIN, 0};
  const int ready = ::poll(&fd, 1, timeoutMs);
  if (ready == 0) return ReadResult::Timeout;
  if (ready < 0) return ReadResult::End;
  char buffer[4096];
  const ssize_t got = ::read(master_, buffer, sizeof buffer);
  // Linux reports the end of a pseudo-terminal's output as EIO once the child has gone.
  if (got <= 0) return ReadResult::End;
  shown_.append(buffer, static_cast<std::size_t>(got));
  return ReadResult::Data;
}

// Looks at the end of the output after each read, so text has to be the last thing shown before
// the child goes quiet. The timeout starts afresh with each wait.
std::string TerminalChild::ReadUntil(std::string_view text, int timeoutMs) {
  while (!shown_.ends_with(text) && ReadSome(timeoutMs) == ReadResult::Data) {
  }
  return shown_;
}

std::string TerminalChild::ReadFor(int quietMs) {
  while (ReadSome(quietMs) == ReadResult::Data) {
  }
  return shown_;
}

void TerminalChild::Type(char key) {
  if (::write(master_, &key, 1) != 1) {
    throw std::runtime_error(std::string("cannot type into the terminal: ") + std::strerror(errno));
  }
}

void TerminalChild::Signal(int signal) const { ::kill(pid_, signal); }

// Asked of the master side, the modes are those of the terminal the child has.
unsigned TerminalChild::LocalModes() const {
  termios modes{};
  if (::tcgetattr(master_, &modes) != 0) return 0;
  return static_cast<unsigned>(modes.c_lflag);
}

// Output is drained before the wait, as a child blocked on a full terminal would not exit. A child
// killed for its silence gives 137. The master side stays open, so LocalModes still answers
// afterwards.
int TerminalChild::Finish() {
  constexpr int kSilenceMs = 10000;
  ReadResult result = ReadResult::Data;
  while (result == ReadResult::Data) result = ReadSome(kSilenceMs);
  if (result == ReadResult::Timeout) ::kill(pid_, SIGKILL);
  const int status = WaitFor(pid_);
  pid_ = -1;
  return status;
}

// Without KESTRA_VIEW the hint itself becomes the program's path, and the run ends with 127.
std::vector<std::string> ViewCommandLine(std::vector<std::string> args) {
  const char* path = std::getenv("KESTRA_VIEW");
  args.insert(args.begin(), path != nullptr ? path : "kestra-view (set KESTRA_VIEW)");
  return args;
}

// Every "\n" gains a "\r", even after one: "A\r\n" becomes "A\r\r\n", so text should have bare
// "\n" line ends.
std::string OnTerminal(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    if (c == '\n') shown += '\r';
    shown += c;
  }
  return shown;
}

}  // namespace kestra::testing
