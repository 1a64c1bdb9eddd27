/*
 * Raises real signals in the test process to check what InstallStopHandlers sets up, then puts the
 * default actions back so that later tests are not affected.
 */
#include "base/stop_signal.h"

#include <gtest/gtest.h>

#include <csignal>

namespace kestra {
namespace {

TEST(StopSignalTest, TheFirstStopIsTheOneKept) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows stop requests come as console events";
#else
  InstallStopHandlers();
  std::raise(SIGTERM);
  std::raise(SIGHUP);
  std::raise(SIGINT);
  const int kept = stopSignal;
  // RecordStop stores a signal only while the flag is 0, so without this reset the next SIGINT
  // would be dropped.
  stopSignal = 0;
  std::raise(SIGINT);
  const int next = stopSignal;
  stopSignal = 0;
  for (int handled : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGTTOU}) std::signal(handled, SIG_DFL);
  EXPECT_EQ(kept, SIGTERM);
  EXPECT_EQ(next, SIGINT);
#endif
}

TEST(StopSignalTest, BackgroundTerminalOutputDoesNotStopTheProcess) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no SIGTTOU";
#else
  InstallStopHandlers();
  struct sigaction action = {};
  // With a null new action, sigaction only reports the current one.
  sigaction(SIGTTOU, nullptr, &action);
  for (int handled : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGTTOU}) std::signal(handled, SIG_DFL);
  EXPECT_EQ(action.sa_handler, SIG_IGN);
#endif
}

}  // namespace
}  // namespace kestra
