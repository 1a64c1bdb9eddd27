// Stop requests from signals.
#include "base/stop_signal.h"

#include "base/platform.h"

namespace kestra {

volatile std::sig_atomic_t stopSignal = 0;

namespace {

void RecordStop(int signal) { stopSignal = signal; }

}  // namespace

void InstallStopHandlers() { platform::RouteStopRequests(RecordStop); }

void EndAsSignal(int signal) { platform::EndAsStop(signal); }

}  // namespace kestra
