// A reading of the local wall clock, and where the run gets it from.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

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

// The environment variable that sets the clock a run reads, for the checks that compare a run's
// files byte for byte where libfaketime cannot reach the program (under a sanitizer's runtime).
inline constexpr char kClockVariable[] = "KESTRA_CLOCK";

// The local time text names: "YYYY-MM-DD HH:MM:SS" (a real date, hours 0 to 23); nullopt for any
// other text.
std::optional<LocalTime> ParseLocalTime(std::string_view text);

}  // namespace kestra
