// A reading of the local wall clock, and where the run gets it from.
#pragma once

#include <functional>

namespace kestra {

struct LocalTime {
  int year = 1991;  // four digits
  int month = 1;    // 1 to 12
  int day = 1;      // 1 to 31
  int hour = 0;     // 0 to 23
  int minute = 0;
  int second = 0;
  int hundredths = 0;
};

using LocalClock = std::function<LocalTime()>;

// The system clock in the local time zone, to the hundredth of a second.
LocalTime ReadSystemClock();

}  // namespace kestra
