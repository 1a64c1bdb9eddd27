// The timed waits of the closing window.
#include "console/pause.h"

#include <algorithm>
#include <thread>

#include "base/stop_signal.h"

namespace kestra {

void PauseUntilPast(std::chrono::steady_clock::time_point deadline,
                    const std::function<void()>& eachSlice) {
  constexpr std::chrono::steady_clock::duration kSlice = std::chrono::milliseconds(50);
  for (;;) {
    // The stop check and eachSlice come before the clock is read, so both happen at least once
    // even when the deadline has already passed.
    ThrowIfStopped();
    eachSlice();
    const auto now = std::chrono::steady_clock::now();
    if (now > deadline) return;
    // The shorter sleep keeps the last slice from overrunning by up to 50 ms.
    std::this_thread::sleep_for(std::min(deadline - now, kSlice));
  }
}

}  // namespace kestra
