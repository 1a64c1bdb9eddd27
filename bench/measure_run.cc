// kestra_measure: runs one command and reports its wall time, its processor time and its peak
// resident memory, as getrusage sees them for that one child process (its threads included). Used by bench/run.sh for every timed command,
// so kestra and the reference commands are measured the same way.
//
//   kestra_measure [--chdir DIR] [--stdout FILE] [--result FILE] -- COMMAND [ARG...]
//
// Prints "<wall seconds> <peak RSS in KiB> <exit status> <CPU seconds, user and system>" on one
// line, to FILE when --result is
// given and otherwise to standard error. --stdout sends the command's standard output to FILE;
// without it the command keeps this program's standard output (a terminal stays a terminal).

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "kestra_measure: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

int Main(int argc, char** argv) {
  std::string dir;
  std::string stdoutPath;
  std::string resultPath;
  int first = 1;
  for (; first < argc; ++first) {
    const std::string_view arg = argv[first];
    if (arg == "--") {
      ++first;
      break;
    }
    if (first + 1 >= argc) {
      errno = EINVAL;
      Fail("missing value for " + std::string(arg));
    }
    if (arg == "--chdir") {
      dir = argv[++first];
    } else if (arg == "--stdout") {
      stdoutPath = argv[++first];
    } else if (arg == "--result") {
      resultPath = argv[++first];
    } else {
      errno = EINVAL;
      Fail("unknown option " + std::string(arg));
    }
  }
  if (first >= argc) {
    errno = EINVAL;
    Fail("usage: kestra_measure [--chdir DIR] [--stdout FILE] [--result FILE] -- COMMAND...");
  }

  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) Fail("fork");
  if (child == 0) {
    if (!dir.empty() && chdir(dir.c_str()) != 0) Fail("cannot enter " + dir);
    if (!stdoutPath.empty()) {
      const int fd = open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) Fail("cannot open " + stdoutPath);
      close(fd);
    }
    execvp(argv[first], argv + first);
    Fail(std::string("cannot run ") + argv[first]);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) Fail("wait4");
  const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
  const int exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);

  std::FILE* out = stderr;
  if (!resultPath.empty()) {
    out = std::fopen(resultPath.c_str(), "w");
    if (out == nullptr) Fail("cannot create " + resultPath);
  }
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  std::fprintf(out, "%.6f %ld %d %.6f\n", wall.count(), usage.ru_maxrss, exitStatus,
               seconds(usage.ru_utime) + seconds(usage.ru_stime));
  if (out != stderr && std::fclose(out) != 0) Fail("cannot write " + resultPath);
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return Main(argc, argv); }
