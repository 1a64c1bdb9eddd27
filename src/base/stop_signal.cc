// Stop requests from signals.
#include "base/stop_signal.h"

#include <cstdlib>
#include <initializer_list>

namespace kestra {

volatile std::sig_atomic_t stopSignal = 0;

namespace {

void RecordStop(int signal) { stopSignal = signal; }

}  // namespace

void InstallStopHandlers() {
  struct sigaction action = {};
  action.sa_handler = RecordStop;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
  // A report or standard error that is a pipe nobody reads: the write fails and is handled.
  std::signal(SIGPIPE, SIG_IGN);
}

void EndAsSignal(int signal) {
  std::signal(signal, SIG_DFL);
  std::raise(signal);
  std::_Exit(128 + signal);
}

}  // namespace kestra
