/*
 * Compares both stamps with tables of readings and expected texts. The readings are built by hand
 * rather than taken from the system clock, so the results do not depend on when the tests run.
 */
#include "base/stamps.h"

#include <gtest/gtest.h>

namespace kestra {
namespace {

TEST(StampsTest, ClockStamp) {
  // The last rows lie on both sides of the half second: 10:59:59.49 stays at 10:59am, while .50
  // carries through minute and hour to 11:00am.
  static const struct {
    int hour, minute, second, hundredths;
    const char* expected;
  } cases[] = {
      {13, 5, 12, 0, "1:05pm"},   {0, 30, 0, 0, "12:30am"},   {0, 0, 0, 0, "12:00am"},
      {0, 59, 0, 0, "12:59am"},   {9, 7, 44, 0, "9:07am"},    {9, 5, 0, 0, "9:05am"},
      {10, 15, 0, 0, "10:15am"},  {11, 59, 0, 0, "11:59am"},  {12, 0, 0, 0, "12:00pm"},
      {12, 59, 0, 0, "12:59pm"},  {22, 5, 0, 0, "10:05pm"},   {23, 45, 10, 0, "11:45pm"},
      {14, 29, 59, 60, "2:30pm"}, {10, 59, 59, 50, "11:00am"}, {10, 59, 59, 49, "10:59am"},
      {11, 59, 59, 50, "12:00pm"}, {23, 59, 59, 50, "12:00am"}, {23, 59, 59, 99, "12:00am"},
  };
  for (const auto& c : cases) {
    const LocalTime time{2026, 12, 23, c.hour, c.minute, c.second, c.hundredths};
    EXPECT_EQ(TakeClockStamp(time), c.expected)
        << c.hour << ":" << c.minute << ":" << c.second << "." << c.hundredths;
  }
}

TEST(StampsTest, DateStamp) {
  // Years 2000 and 2009 check that the last two digits keep their leading zero.
  static const struct {
    int year, month, day;
    const char* expected;
  } cases[] = {
      {1991, 12, 21, "12-21-91"}, {2000, 1, 5, "01-05-00"}, {2026, 12, 23, "12-23-26"},
      {2009, 7, 4, "07-04-09"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TakeDateStamp(LocalTime{c.year, c.month, c.day, 0, 0, 0, 0}), c.expected)
        << c.expected;
  }
}

}  // namespace
}  // namespace kestra
