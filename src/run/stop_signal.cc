// Stop requests from signals.
#include "run/stop_signal.h"

#include <cstdlib>
#include <initializer_list>

namespace kestra {

volatile std::sig_atomic_t stopSignal = 0;

namespace {

void RecordStop(int signal) { stopSignal = signal; }

}  // namespace

void InstallStopHandlers() {
  // sa_flags stays 0, without SA_RESTART, so a read waiting on a pipe returns when the signal
  // comes.
  struct sigaction action = {};
  action.sa_handler = RecordStop;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

void EndAsSignal(int signal) {
  std::signal(signal, SIG_DFL);
  std::raise(signal);
  // Reached only if raise returns: SIGINT (2) then gives status 130.
  std::_Exit(128 + signal);
}

}  // namespace kestra
