// kestra-view's host on POSIX: terminals through isatty and TERM, temporary files in TMPDIR.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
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

namespace {

constexpr std::string_view kDefaultTemporaryDirectory = "/tmp";

// TMPDIR when it is set and not empty, else /tmp.
std::string TemporaryDirectory() {
  const char* set = std::getenv("TMPDIR");
  return set != nullptr && *set != '\0' ? std::string(set)
                                        : std::string(kDefaultTemporaryDirectory);
}

// A file made in directory and removed at once, so that it goes away when closed; -1 with
// errno set when none can be made.
int OpenRemovedFile(const std::string& directory) {
  std::string name = directory + "/kestra-view-XXXXXX";
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(name.c_str());
  return fd;
}

}  // namespace

std::FILE* OpenTemporaryFile() {
  const int fd = OpenRemovedFile(TemporaryDirectory());
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, "w+b");
  if (file == nullptr) {
    const int error = errno;
    ::close(fd);
    errno = error;
  }
  return file;
}

}  // namespace kestra
