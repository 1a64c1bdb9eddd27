/*
 * Pins down how one log line is judged and cut. Fixed tables give the expected verdicts and names
 * for call headers and terminators, while random lines check that the in-buffer header test gives
 * the same answer as the plain one, which serves as the reference.
 */
#include "logs/call_header.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace kestra {
namespace {

TEST(CallHeaderTest, RecognisesAndCutsNames) {
  static const struct {
    const char* line;
    bool header;
    // The name starts at a fixed column, index 6, and runs to the space before the first "[" from
    // there. A second space after the time therefore stays in it, as in " JANE DOE", and leaves
    // firstName empty because that ends at the first space.
    const char* fullName;
    const char* firstName;
  } cases[] = {
      {"14:32 JANE Q DOE [ANYTOWN, USA] 08/15/91", true, "JANE Q DOE", "JANE"},
      {"00:01 BOB SMITH [X] 01/01/00", true, "BOB SMITH", "BOB"},
      {"14:32  JANE DOE [ANYTOWN, USA] 08/15/91", true, " JANE DOE", ""},
      {"14:32 CHER [LAS VEGAS, NV] 08/15/91", true, "CHER", "CHER"},
      {"14:32 A [B] 08/15/91", true, "A", "A"},
      {"14:32 JANE [Q] DOE [ANYTOWN] 08/15/91", true, "JANE", "JANE"},
      {"14:32 KEN @ HOME [AUSTIN, TX] 12/23/26", true, "KEN @ HOME", "KEN"},
      {"14:32 JANE Q DOE [ANYTOWN, USA] 08/15/91 ", false, "", ""},  // trailing space
      {"4:32 JANE Q DOE [ANYTOWN, USA] 08/15/91", false, "", ""},    // one-digit hour
      {"34:32 JANE Q DOE [ANYTOWN, USA] 08/15/91", false, "", ""},
      {"14.32 JANE Q DOE [ANYTOWN, USA] 08/15/91", false, "", ""},
      {"14:32 JANE Q DOE ANYTOWN USA 08/15/91", false, "", ""},  // no "["
      {"14:32  [ANYTOWN, USA] 08/15/91", false, "", ""},         // "[" at column 8
      {"14:3[ JANE 08/15/91", false, "", ""},                    // "[" at column 5
      {"14:32 JANE 08/15/[1", false, "", ""},                    // "[" after column n-2
      {"1", false, "", ""},
      {"12", false, "", ""},
      {"1:/", false, "", ""},
      {"1:::", false, "", ""},
      {"2:/:/", false, "", ""},
      {"0:[[/a", false, "", ""},
      {"", false, "", ""},
  };
  for (const auto& c : cases) {
    // ASSERT ends the test at the first wrong verdict, so names are cut only from lines accepted
    // as headers.
    ASSERT_EQ(IsCallHeader(c.line), c.header) << c.line;
    if (!c.header) continue;
    const CallerNames names = CutCallerNames(c.line);
    EXPECT_EQ(names.fullName, c.fullName) << c.line;
    EXPECT_EQ(names.firstName, c.firstName) << c.line;
  }
}

TEST(CallHeaderTest, InBufferTestAgreesWithTheHeaderTest) {
  // Lines of every length to 90 bytes drawn from the bytes the test looks at, each followed by
  // bytes that would change the answer if they were looked at.
  std::mt19937 random(12);
  const std::string alphabet = "[[[  0012::///xA";
  int headers = 0;
  for (int round = 0; round < 40000; ++round) {
    const size_t size = std::uniform_int_distribution<size_t>(0, 90)(random);
    // The bytes past size keep their "[" because the loop below stops at size; they belong to the
    // string, so reading on into them stays in bounds.
    std::string buffer(size + kHeaderTestReach, '[');
    for (size_t i = 0; i < size; ++i) {
      buffer[i] = alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(random)];
    }
    // Most lines get the fixed columns of a header, so the "[" rule decides.
    if (size >= 6 && round % 4 != 0) {
      // With size at least 6 the slash lands at index 3 or later, clear of the two bytes set here.
      // Every fourth round stays fully random.
      buffer[0] = '1';
      buffer[2] = ':';
      buffer[size - 3] = '/';
    }
    const std::string_view line(buffer.data(), size);
    headers += IsCallHeader(line);
    ASSERT_EQ(IsCallHeaderInBuffer(line), IsCallHeader(line)) << '"' << line << '"';
  }
  EXPECT_GT(headers, 1000);  // the cases reach both answers
}

// The match is on the ten characters "remaining." at the very end, case included: nothing need
// precede them, but one trailing space defeats it.
TEST(CallHeaderTest, Terminator) {
  static const struct {
    const char* line;
    bool terminator;
  } cases[] = {
      {"15:01 Time on 27 min, 33 remaining.", true},
      {"remaining.", true},
      {"emaining.", false},
      {"15:01 Time on 27 min, 33 remaining. ", false},
      {"15:01 Time on 27 min, 33 Remaining.", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsCallTerminator(c.line), c.terminator) << c.line;
}

}  // namespace
}  // namespace kestra
