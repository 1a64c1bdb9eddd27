/*
 * Checks the judgement of line ends on both sides of its size bounds, and one date object taken
 * from empty to full to short.
 */
#include "logs/scan_notes.h"

#include <gtest/gtest.h>

#include <string>

namespace kestra {
namespace {

TEST(ScanNotes, UnixLineEndsAreJudgedOnTheLogsFirstBytes) {
  const std::string lfLine = "08:14 JANE Q DOE [ANYTOWN, USA] 12/23/26\n";
  // Repeats line, which must not be empty, then cuts to exactly size bytes, so the last copy may
  // be partial.
  const auto lines = [](const std::string& line, size_t size) {
    std::string text;
    while (text.size() < size) text += line;
    return text.substr(0, size);
  };
  // The late CR stands at index 4096, one past the judged bytes 0 to 4095.
  static const struct {
    const char* name;
    std::string start;
    bool unixLineEnds;
  } cases[] = {
      {"512 bytes of LF lines", lines(lfLine, kLeastJudgedBytes), true},
      {"511 bytes: too few to tell", lines(lfLine, kLeastJudgedBytes - 1), false},
      {"a CR among the first bytes", "\r" + lines(lfLine, 8000), false},
      {"a CR only after the judged bytes", lines(lfLine, kJudgedBytes) + "\r\n", true},
      {"no line end at all", std::string(8000, 'x'), false},
      {"CR LF lines", lines("08:41 Time on 27 min, 33 remaining.\r\n", 8000), false},
  };
  for (const auto& c : cases) EXPECT_EQ(HasUnixLineEnds(c.start), c.unixLineEnds) << c.name;
}

TEST(ScanNotes, ACallsDateIsTheEndOfItsHeader) {
  CallDate date;
  EXPECT_EQ(date.text(), "");
  date.Take("08:14 JANE Q DOE [ANYTOWN, USA] 12/23/26");
  EXPECT_EQ(date.text(), "12/23/26");
  // Six characters, under kSize: the "26" left in the buffer by the earlier date must not show.
  date.Take("0:x/yz");
  EXPECT_EQ(date.text(), "0:x/yz");
}

}  // namespace
}  // namespace kestra
