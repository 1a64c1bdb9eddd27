// The system clock, and a time set in place of it.
#include "base/local_time.h"

#include "base/platform.h"

namespace kestra {

// Passes on the platform's clock reading, and turns text of one fixed form into a LocalTime
// without consulting a clock. The parser checks the shape, then converts, then checks ranges, each
// step relying on the one before.
LocalTime ReadSystemClock() { return platform::ReadLocalClock(); }

std::optional<LocalTime> ParseLocalTime(std::string_view text) {
  constexpr std::string_view kForm = "dddd-dd-dd dd:dd:dd";
  if (text.size() != kForm.size()) return std::nullopt;
  for (size_t i = 0; i < kForm.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (kForm[i] == 'd' ? !digit : text[i] != kForm[i]) return std::nullopt;
  }
  const auto number = [text](size_t at, size_t digits) {
    int value = 0;
    for (size_t i = at; i < at + digits; ++i) value = value * 10 + (text[i] - '0');
    return value;
  };
  LocalTime time{
      number(0, 4), number(5, 2), number(8, 2), number(11, 2), number(14, 2), number(17, 2), 0};
  const bool leap = (time.year % 4 == 0 && time.year % 100 != 0) || time.year % 400 == 0;
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (time.month < 1 || time.month > 12 || time.day < 1 || time.hour > 23 || time.minute > 59 ||
      time.second > 59) {
    return std::nullopt;
  }
  // The month check above must come first, since the month indexes kDays. 2024-02-29 passes
  // against 28 + 1; 2100-02-29 fails against 28.
  if (time.day > kDays[time.month - 1] + (time.month == 2 && leap ? 1 : 0)) return std::nullopt;
  return time;
}

}  // namespace kestra
