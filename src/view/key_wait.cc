// One key from the terminal.
#include "view/key_wait.h"

#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iterator>

namespace kestra {
namespace {

constexpr char kInterruptKey = 0x03;  // Ctrl-C
// The signals that end the program while it waits: the terminal is given back first.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t caughtSignal = 0;

void CatchSignal(int signal) { caughtSignal = signal; }

// The ending signals caught instead of ending the program, for as long as it lives.
class CaughtSignals {
 public:
  CaughtSignals() {
    caughtSignal = 0;
    sigset_t ending;
    sigemptyset(&ending);
    for (const int signal : kEndingSignals) sigaddset(&ending, signal);
    // Held back until the wait itself lets them in, so none comes between a look and the wait.
    sigprocmask(SIG_BLOCK, &ending, &savedMask_);
    struct sigaction caught = {};
    caught.sa_handler = CatchSignal;
    sigemptyset(&caught.sa_mask);
    for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
      sigaction(kEndingSignals[i], &caught, &savedActions_[i]);
    }
  }
  ~CaughtSignals() {
    for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
      sigaction(kEndingSignals[i], &savedActions_[i], nullptr);
    }
    sigprocmask(SIG_SETMASK, &savedMask_, nullptr);
  }
  CaughtSignals(const CaughtSignals&) = delete;
  CaughtSignals& operator=(const CaughtSignals&) = delete;

  // The mask that lets the ending signals in during a wait.
  const sigset_t& waitMask() const { return savedMask_; }

 private:
  sigset_t savedMask_;
  struct sigaction savedActions_[std::size(kEndingSignals)];
};

// Waits for one byte from standard input; 0 when an ending signal came first.
char ReadKey(const CaughtSignals& signals) {
  for (;;) {
    if (caughtSignal != 0) return 0;
    fd_set input;
    FD_ZERO(&input);
    FD_SET(STDIN_FILENO, &input);
    const int ready =
        ::pselect(STDIN_FILENO + 1, &input, nullptr, nullptr, nullptr, &signals.waitMask());
    if (ready < 0 && errno == EINTR) continue;
    char key = 0;
    ssize_t got = 0;
    do {
      got = ::read(STDIN_FILENO, &key, 1);
    } while (got < 0 && errno == EINTR && caughtSignal == 0);
    return got == 1 ? key : char{0};
  }
}

// Ends the program as the signal would have, once the terminal is back.
[[noreturn]] void EndAs(int signal) {
  std::signal(signal, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  std::raise(signal);
  ::_exit(128 + signal);
}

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
  char key = 0;
  int signal = 0;
  {
    // A signal sent from elsewhere (SIGTERM, SIGHUP) is caught too, so that the terminal is
    // given back before the program ends as that signal.
    const CaughtSignals signals;
    // Keys typed before the pause are dropped: a key counts only once the prompt is shown.
    if (::tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) != 0) {
      prompt();
      return;
    }
    prompt();
    key = ReadKey(signals);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    signal = caughtSignal;
  }
  if (signal != 0) EndAs(signal);
  if (key == kInterruptKey) std::raise(SIGINT);
}

}  // namespace kestra
