// The system clock.
#include "base/local_time.h"

#include "base/platform.h"

namespace kestra {

LocalTime ReadSystemClock() {
  const platform::ClockReading now = platform::ReadLocalClock();
  return LocalTime{now.year, now.month, now.day, now.hour, now.minute, now.second, now.hundredths};
}

}  // namespace kestra
