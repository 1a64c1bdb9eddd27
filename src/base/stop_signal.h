// Stop requests: SIGINT, SIGTERM and SIGHUP are turned into a flag that the run polls,
// so an interrupted run still closes its files and gives the terminal back.
#pragma once

#include <csignal>

namespace kestra {

// The signal number that first asked the run to stop, or 0.
extern volatile std::sig_atomic_t stopSignal;

// Thrown by ThrowIfStopped; carries the signal so main can end the process as it would.
struct RunStopped {
  int signal;
};

// Routes SIGINT, SIGTERM and SIGHUP to stopSignal (the first one stays), and ignores SIGPIPE so
// that writing to a pipe whose reader has gone fails like any other write instead of ending the
// process.
void InstallStopHandlers();

// Throws RunStopped when a stop signal has arrived. Cheap enough for every line.
inline void ThrowIfStopped() {
  if (stopSignal != 0) throw RunStopped{stopSignal};
}

// Ends the process as the signal would have: default action, then raise.
[[noreturn]] void EndAsSignal(int signal);

}  // namespace kestra
