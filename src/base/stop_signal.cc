// Stop requests from signals.
#include "base/stop_signal.h"

#include "base/platform.h"

namespace kestra {

volatile std::sig_atomic_t stopSignal = 0;

namespace {

// The first request is the one the run logs and ends by; later ones change nothing.
void RecordStop(int signal) {
  if (stopSignal == 0) stopSignal = signal;
}

}  // namespace

void InstallStopHandlers() { platform::RouteStopRequests(RecordStop); }

void EndAsSignal(int signal) { platform::EndAsStop(signal); }

}  // namespace kestra
