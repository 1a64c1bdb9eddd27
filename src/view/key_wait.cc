// One key from the terminal.
#include "view/key_wait.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace kestra {
namespace {

constexpr char kInterruptKey = 0x03;  // Ctrl-C

}  // namespace

void WaitForKey(const std::function<void()>& prompt) {
  termios saved{};
  if (::tcgetattr(STDIN_FILENO, &saved) != 0) {
    prompt();
    return;
  }
  termios raw = saved;
  // Signals are off while waiting, so an interrupt cannot leave the terminal without echo.
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // Keys typed before the pause are dropped: a key counts only once the prompt is shown.
  if (::tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) != 0) {
    prompt();
    return;
  }
  prompt();
  char key = 0;
  ssize_t got = 0;
  do {
    got = ::read(STDIN_FILENO, &key, 1);
  } while (got < 0 && errno == EINTR);
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
  if (got == 1 && key == kInterruptKey) std::raise(SIGINT);
}

}  // namespace kestra
