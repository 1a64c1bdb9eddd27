/*
 * Runs ParseLocalTime over a table of texts, each with whether it should be read and the fields
 * expected. Accepted and refused rows are paired where a rule turns, as 2000-02-29 and 2100-02-29
 * are for century leap years.
 */
#include "base/local_time.h"

#include <gtest/gtest.h>

#include <string>

namespace kestra {
namespace {

TEST(ParseLocalTimeTest, ReadsOnlyARealTimeInItsOneForm) {
  const struct {
    const char* text;
    bool read;
    LocalTime time;
  } cases[] = {
      {"2026-12-23 21:41:00", true, {2026, 12, 23, 21, 41, 0, 0}},
      {"2024-02-29 00:00:59", true, {2024, 2, 29, 0, 0, 59, 0}},
      {"2000-02-29 23:59:00", true, {2000, 2, 29, 23, 59, 0, 0}},
      {"2100-02-29 12:00:00", false, {}},
      {"2026-02-29 12:00:00", false, {}},
      {"2026-04-31 12:00:00", false, {}},
      {"2026-13-01 12:00:00", false, {}},
      {"2026-00-01 12:00:00", false, {}},
      {"2026-12-00 12:00:00", false, {}},
      {"2026-12-23 24:00:00", false, {}},
      {"2026-12-23 21:60:00", false, {}},
      {"2026-12-23 21:41:60", false, {}},
      {"2026-12-23 21:41", false, {}},
      {"2026-12-23T21:41:00", false, {}},
      {"2026-12-23 21:41:00 ", false, {}},
      {"20x6-12-23 21:41:00", false, {}},
      {"", false, {}},
  };
  for (const auto& c : cases) {
    const std::optional<LocalTime> got = ParseLocalTime(c.text);
    // A mismatch ends the whole test here, so got is never dereferenced empty and later rows are
    // not run.
    ASSERT_EQ(got.has_value(), c.read) << c.text;
    // A refused row's {} holds LocalTime's defaults, 1991-01-01, which are not an expected result.
    if (!got) continue;
    EXPECT_EQ(got->year, c.time.year) << c.text;
    EXPECT_EQ(got->month, c.time.month) << c.text;
    EXPECT_EQ(got->day, c.time.day) << c.text;
    EXPECT_EQ(got->hour, c.time.hour) << c.text;
    EXPECT_EQ(got->minute, c.time.minute) << c.text;
    EXPECT_EQ(got->second, c.time.second) << c.text;
    // The form has no place for hundredths, so the parser fills in 0.
    EXPECT_EQ(got->hundredths, 0) << c.text;
  }
}

}  // namespace
}  // namespace kestra
