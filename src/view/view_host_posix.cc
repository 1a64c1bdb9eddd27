// kestra-view's host on POSIX: terminals through isatty and TERM.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "view/view_host.h"

namespace kestra {

bool IsInteractive(int fd) { return ::isatty(fd) == 1; }

bool ShowsEscapes(int fd) {
  const char* term = std::getenv("TERM");
  return IsInteractive(fd) && !(term != nullptr && std::string_view(term) == "dumb");
}

void ShowUtf8(int /*fd*/) {}

void GiveConsoleBack() {}

void UseBinaryStandardStreams() {}

namespace {

// The status of the file at path, or of the descriptor fd when path is empty.
bool StatusOf(const std::string& path, int fd, struct stat& status) {
  return (path.empty() ? ::fstat(fd, &status) : ::stat(path.c_str(), &status)) == 0 &&
         S_ISREG(status.st_mode);
}

}  // namespace

bool OutputIsInput(const std::string& input, const std::string& outputPath) {
  struct stat in = {};
  struct stat out = {};
  return StatusOf(input == "-" ? std::string() : input, STDIN_FILENO, in) &&
         StatusOf(outputPath, STDOUT_FILENO, out) && in.st_dev == out.st_dev &&
         in.st_ino == out.st_ino;
}

std::FILE* OpenTemporaryFile() { return std::tmpfile(); }

}  // namespace kestra
