// Clock and date stamps.
#include "base/stamps.h"

namespace kestra {

namespace {

// Writes the last two digits, so 5 gives 05; value must not be negative.
void AppendTwoDigits(std::string& text, int value) {
  text.push_back(static_cast<char>('0' + value / 10 % 10));
  text.push_back(static_cast<char>('0' + value % 10));
}

}  // namespace

std::string TakeClockStamp(const LocalTime& time) {
  int hour = time.hour;
  int minute = time.minute;
  int second = time.second;
  // The seconds are not shown but can carry into the minute: 14:29:59.60 becomes 14:30:00 and
  // shows 2:30pm.
  if (time.hundredths >= 50 && ++second == 60) {
    second = 0;
    if (++minute == 60) {
      minute = 0;
      if (++hour == 24) hour = 0;
    }
  }
  // Hours 0 and 12 both leave remainder 0 and show as 12. The carried hour also picks am or pm, so
  // 11:59:59.50 gives 12:00pm.
  const int shownHour = hour % 12 == 0 ? 12 : hour % 12;
  std::string stamp = std::to_string(shownHour);
  stamp.push_back(':');
  AppendTwoDigits(stamp, minute);
  stamp += hour < 12 ? "am" : "pm";
  return stamp;
}

std::string TakeDateStamp(const LocalTime& time) {
  std::string stamp;
  AppendTwoDigits(stamp, time.month);
  stamp.push_back('-');
  AppendTwoDigits(stamp, time.day);
  stamp.push_back('-');
  AppendTwoDigits(stamp, time.year % 100);
  return stamp;
}

}  // namespace kestra
