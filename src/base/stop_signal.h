// Stop requests: SIGINT, SIGTERM and SIGHUP are turned into a flag that the run polls,
// so an interrupted run still closes its files and gives the terminal back.
#pragma once

#include <atomic>

namespace kestra {

// The signal number that first asked the run to stop, or 0. Set from a signal handler, or on
// Windows from the console-control thread: a lock-free atomic serves both.
extern std::atomic<int> stopSignal;
static_assert(std::atomic<int>::is_always_lock_free);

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
  if (const int signal = stopSignal.load(std::memory_order_relaxed); signal != 0) {
    throw RunStopped{signal};
  }
}

// Ends the process as the signal would have: default action, then raise.
[[noreturn]] void EndAsSignal(int signal);

}  // namespace kestra
