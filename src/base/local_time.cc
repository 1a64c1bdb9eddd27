// The system clock.
#include "base/local_time.h"

#include "base/platform.h"

namespace kestra {

LocalTime ReadSystemClock() { return platform::ReadLocalClock(); }

}  // namespace kestra
