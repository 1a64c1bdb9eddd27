// Starting and waiting for the kestra binary.
#include "faults/kestra_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "base/local_time.h"
#include "faults/bbs_files.h"

namespace kestra::faults {

namespace {

// Runs the kestra binary as a child process and hands back how it ended and what it printed. The
// constructor prepares the capture files, arguments and environment, then forks; the child
// redirects its streams, enters the directory and executes the binary. Wait empties the output
// pipe if there is one, reaps the child and then reads the capture files, which ReadAll rewinds
// because the child's writes moved the shared file offset. Once ended_ is set, status_ is final
// and the process id is not waited for or killed again.
std::string ReadAll(int fd) {
  std::string text;
  char block[4096];
  lseek(fd, 0, SEEK_SET);
  for (ssize_t got; (got = read(fd, block, sizeof block)) > 0;) {
    text.append(block, static_cast<size_t>(got));
  }
  return text;
}

// An unnamed file for one captured stream.
int CaptureFile() {
  FILE* file = tmpfile();
  if (file == nullptr) {
    ADD_FAILURE() << "tmpfile failed";
    return -1;
  }
  // The duplicate keeps the unnamed file open after fclose; the descriptor then belongs to the
  // KestraProcess, whose destructor closes it.
  const int fd = dup(fileno(file));
  fclose(file);
  return fd;
}

}  // namespace

KestraProcess::KestraProcess(const std::filesystem::path& directory, ErrorOutput errorOutput,
                             const Invocation& invocation)
    : outFd_(CaptureFile()), errFd_(CaptureFile()) {
  std::vector<std::string> arguments{"kestra"};
  arguments.insert(arguments.end(), invocation.arguments.begin(), invocation.arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  // Built before the fork: the child only calls what is safe between fork and exec.
  // A variable the invocation sets replaces the test's own: the first of a name is the one read.
  auto setHere = [&](std::string_view variable) {
    for (const auto& entry : invocation.environment) {
      if (variable.starts_with(entry.first + "=")) return true;
    }
    return false;
  };
  std::vector<std::string> variables;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string_view text(*variable);
    if (!text.starts_with("KESTRA_DRIVE_") && !text.starts_with("ASAN_OPTIONS=") &&
        !text.starts_with("LD_PRELOAD=") && !setHere(text)) {
      variables.push_back(*variable);
    }
  }
  // The fault tests' clock (RunClock), set by libfaketime: the wall clock only, so that waits
  // and timeouts keep their lengths. An emulated kestra is given the library by its emulator.
  // The thread sanitizer's runtime reads the clock before libfaketime is ready, and the two then
  // wait for each other: under it the clock is set through KESTRA_CLOCK. A library the
  // invocation preloads is loaded beside libfaketime; a sanitizer's runtime must then not
  // insist on coming first.
  std::string preload = KESTRA_THREAD_SANITIZER ? "" : KESTRA_CLOCK_LIBRARY;
  const char* asanSet = std::getenv("ASAN_OPTIONS");
  std::string asan = asanSet != nullptr ? asanSet : "";
  for (const auto& [name, value] : invocation.environment) {
    if (name == "LD_PRELOAD") {
      preload = preload.empty() ? value : value + " " + preload;
    } else if (name == "ASAN_OPTIONS") {
      asan = value;
    } else {
      variables.push_back(name + "=" + value);
    }
  }
  if constexpr (KESTRA_THREAD_SANITIZER) {
    if (!setHere(std::string(kClockVariable) + "=")) {
      variables.push_back(std::string(kClockVariable) + "=" + kRunClockSetting);
    }
  } else {
    variables.push_back(std::string("FAKETIME=") + kRunTime);
    variables.push_back("FAKETIME_DONT_FAKE_MONOTONIC=1");
  }
  if (!preload.empty()) variables.push_back("LD_PRELOAD=" + preload);
  variables.push_back("ASAN_OPTIONS=" + asan + ":verify_asan_link_order=0");
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  int pipeEnds[2] = {-1, -1};
  if (errorOutput == ErrorOutput::ClosedPipe) {
    if (pipe(pipeEnds) != 0) ADD_FAILURE() << "pipe failed";
    close(pipeEnds[0]);
  }
  int outEnds[2] = {-1, -1};
  if (invocation.outputPipe) {
    if (pipe2(outEnds, O_CLOEXEC) != 0) ADD_FAILURE() << "pipe failed";
    outPipe_ = outEnds[0];
  }
  pid_ = fork();
  if (pid_ < 0) {
    ADD_FAILURE() << "fork failed";
    return;
  }
  if (pid_ == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int err = errorOutput == ErrorOutput::ClosedPipe ? pipeEnds[1] : errFd_;
    const int out = invocation.outputPipe ? outEnds[1] : outFd_;
    if (chdir(directory.c_str()) != 0 || in < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
        dup2(err, 2) < 0) {
      _exit(127);
    }
    // The signals the test sends must reach kestra's own handlers, whatever the runner masks.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) signal(sig, SIG_DFL);
    execve(KESTRA_BINARY, argv.data(), envp.data());
    _exit(127);
  }
  if (pipeEnds[1] >= 0) close(pipeEnds[1]);
  if (outEnds[1] >= 0) close(outEnds[1]);
}

KestraProcess::~KestraProcess() {
  if (pid_ > 0 && !ended_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status_, 0);
  }
  if (outFd_ >= 0) close(outFd_);
  if (errFd_ >= 0) close(errFd_);
  if (outPipe_ >= 0) close(outPipe_);
}

void KestraProcess::Signal(int signal) const { kill(pid_, signal); }

bool KestraProcess::Ended() {
  if (!ended_ && pid_ > 0 && waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
  return ended_;
}

ProcessResult KestraProcess::Wait() {
  std::string piped;
  if (outPipe_ >= 0) {
    char block[4096];
    // Read before waiting: a child that fills the pipe blocks until someone reads, and waitpid
    // would then never return.
    for (ssize_t got; (got = read(outPipe_, block, sizeof block)) > 0;) {
      piped.append(block, static_cast<size_t>(got));
    }
  }
  if (!ended_ && pid_ > 0) {
    while (waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
    }
    ended_ = true;
  }
  ProcessResult result;
  if (WIFEXITED(status_)) result.exitStatus = WEXITSTATUS(status_);
  if (WIFSIGNALED(status_)) result.signal = WTERMSIG(status_);
  result.out = outPipe_ >= 0 ? piped : ReadAll(outFd_);
  result.err = ReadAll(errFd_);
  return result;
}

ProcessResult RunKestra(const std::filesystem::path& directory, ErrorOutput errorOutput,
                        const Invocation& invocation) {
  KestraProcess process(directory, errorOutput, invocation);
  return process.Wait();
}

}  // namespace kestra::faults
