// Tests of the closing window's timed waits.
#include "console/pause.h"

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>

#include "base/stop_signal.h"

namespace kestra {
namespace {

using std::chrono::steady_clock;

TEST(PauseUntilPastTest, ReturnsOnlyOnceTheDeadlineIsPastCallingBackInEverySlice) {
  const steady_clock::time_point deadline = steady_clock::now() + std::chrono::milliseconds(120);
  int slices = 0;
  // The test after the call is strict, as PauseUntilPast sleeps again when the clock equals the
  // deadline.
  PauseUntilPast(deadline, [&slices] { ++slices; });
  EXPECT_GT(steady_clock::now(), deadline);
  // Slices of at most 50 ms: at least three for 120 ms.
  EXPECT_GE(slices, 3);
}

TEST(PauseUntilPastTest, ASigtermArrivingDuringThePauseEndsItWithRunStopped) {
#ifdef _WIN32
  GTEST_SKIP() << "a signal timer is POSIX; Windows stop requests come as console events";
#else
  // This must come before the timer is armed: the default action of SIGTERM would end the test
  // process.
  InstallStopHandlers();
  sigevent event = {};
  event.sigev_notify = SIGEV_SIGNAL;
  event.sigev_signo = SIGTERM;
  timer_t timer;
  ASSERT_EQ(timer_create(CLOCK_MONOTONIC, &event, &timer), 0);
  itimerspec when = {};
  when.it_value.tv_nsec = 100'000'000;  // 0.1 s into a pause of 20 s
  ASSERT_EQ(timer_settime(timer, 0, &when, nullptr), 0);

  // Stays 0 when the pause runs its full 20 s without an exception, which fails the last check.
  int signal = 0;
  try {
    PauseUntilPast(steady_clock::now() + std::chrono::seconds(20), [] {});
  } catch (const RunStopped& stop) {
    signal = stop.signal;
  }
  timer_delete(timer);
  // The stop flag and handlers belong to the whole process, so they are reset before the final
  // check; a flag left set would stop later pauses at once.
  stopSignal = 0;
  for (int handled : {SIGINT, SIGTERM, SIGHUP}) std::signal(handled, SIG_DFL);
  EXPECT_EQ(signal, SIGTERM);
#endif
}

}  // namespace
}  // namespace kestra
