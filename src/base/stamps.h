// The two texts that stamp what the run writes: the start-up time (1:05pm) and the date
// (12-21-91).
#pragma once

#include <string>

#include "base/local_time.h"

namespace kestra {

// The 12-hour ClockStamp of a reading, rounded to the second: 13:05:12 gives 1:05pm, and the
// last half second of a day carries to 12:00am.
std::string TakeClockStamp(const LocalTime& time);

// The DateStamp mm-dd-yy of a reading.
std::string TakeDateStamp(const LocalTime& time);

}  // namespace kestra
