// The timed waits of the closing window.
#pragma once

#include <chrono>
#include <functional>

namespace kestra {

// Returns once the monotonic clock is past deadline (a change of the wall clock, midnight
// included, does not shorten or stretch the wait). Sleeps in slices of at most 50 ms, calling
// eachSlice before each, and throws RunStopped (base/stop_signal.h) as soon as a stop signal has
// arrived.
void PauseUntilPast(std::chrono::steady_clock::time_point deadline,
                    const std::function<void()>& eachSlice);

}  // namespace kestra
