// kestra-view's host on POSIX: terminals through isatty and TERM.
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

void UseBinaryStandardStreams() {}

std::FILE* OpenTemporaryFile() { return std::tmpfile(); }

}  // namespace kestra
