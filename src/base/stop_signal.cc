// Stop requests from signals.
#include "base/stop_signal.h"

#include "base/platform.h"

namespace kestra {

std::atomic<int> stopSignal{0};

namespace {

// The first request is the one the run logs and ends by; later ones change nothing.
void RecordStop(int signal) {
  int none = 0;
  stopSignal.compare_exchange_strong(none, signal);
}

}  // namespace

void InstallStopHandlers() { platform::RouteStopRequests(RecordStop); }

void EndAsSignal(int signal) { platform::EndAsStop(signal); }

}  // namespace kestra
