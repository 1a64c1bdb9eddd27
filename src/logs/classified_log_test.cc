#include "logs/classified_log.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "logs/call_header.h"
#include "logs/upload_line.h"
#include "textio/field_reader.h"

namespace kestra {
namespace {

// A block as the reader holds it: look-behind, the bytes, look-ahead.
struct HeldBlock {
  explicit HeldBlock(const std::string& bytes)
      : storage(kBufferedLookBehind + bytes.size() + kBufferedLookAhead, '\0') {
    storage.replace(kBufferedLookBehind, bytes.size(), bytes);
  }
  const char* bytes() const { return storage.data() + kBufferedLookBehind; }
  std::string storage;
};

// Random blocks of the lines that matter, pieces of them, marks and odd bytes, of every size up
// to a whole read, examined with and without a line starting at their first byte: every line
// whose whole bytes are in the block has exactly the kinds it is (a CallTerminator, an upload to
// record or to an excluded area, a CallHeader), and is a candidate exactly when it is one of
// them; a line that may matter but cannot be examined (the first, when the block does not start
// a line, or one ended by the last byte) is a candidate with no kind.
TEST(ClassifiedLogTest, EveryExaminedLineHasExactlyTheKindsItIs) {
  std::mt19937 random(5);
  const std::string lines[] = {
      "      * File [GAMES12.ZIP] UPLOADED (Area 5)\r\n",
      "      * File [EXCLUDED.ZIP] UPLOADED (Area 7)\r\n",
      "      * File GAMES13.ZIP] UPLOADED (Area 5)\r",
      "      * File [A.ZIP] UPLOADED (Area 5) remaining.\r\n",
      "      * File [DECOY.ZIP] UPLOAD DONE (Area 5)\r\n",
      "12:01 JOHN SMITH [BOISE, ID] 07/02/91\r\n",
      "12:01 UPLOADED SMITH [BOISE, ID] 07/02/91\r\n",
      "12:30 Logoff, 12 minutes remaining.\r\n",
  };
  ExclusionTable exclusions{};
  exclusions[3] = "(Area 7)";
  const ExcludedAreas excluded(exclusions);
  for (size_t size : {size_t{1}, size_t{64}, size_t{16385}, size_t{200000}, kReadBlockSize}) {
    std::string bytes;
    while (bytes.size() < size) {
      const std::string& line =
          lines[std::uniform_int_distribution<size_t>(0, std::size(lines) - 1)(random)];
      const int choice = std::uniform_int_distribution<int>(0, 49)(random);
      if (choice == 0) {
        bytes += std::string(std::uniform_int_distribution<size_t>(1, 90)(random), 'U');
      } else if (choice <= 4) {
        bytes += line.substr(std::uniform_int_distribution<size_t>(0, line.size() - 1)(random));
      } else if (choice == 5) {
        bytes += std::string(1, "\n\0\x1a"[std::uniform_int_distribution<int>(0, 2)(random)]);
      } else {
        bytes += line;
      }
    }
    bytes.resize(size);
    const HeldBlock held(bytes);
    const size_t count = (size + kClassifiedBlock - 1) / kClassifiedBlock;
    std::vector<LineMasks> raw(count);
    ClassifyLinesPlainly(held.bytes(), count, raw.data(), LineCarries{});
    for (const bool startsLine : {false, true}) {
      std::vector<LineMasks> masks(count);
      ClassifyBlock(ClassifyLinesPlainly, excluded, held.bytes(), size, startsLine, masks.data());
      const std::string where = "size " + std::to_string(size) + (startsLine ? " from a line start" : "");
      size_t start = startsLine ? 0 : std::string::npos;  // of the line the next CR ends
      for (size_t at = 0; at < size; ++at) {
        if (bytes[at] != '\r') continue;
        const LineMasks& m = masks[at / kClassifiedBlock];
        const uint64_t bit = uint64_t{1} << (at % kClassifiedBlock);
        const bool candidate = (raw[at / kClassifiedBlock].candidates & bit) != 0;
        const auto has = [bit](uint64_t mask) { return (mask & bit) != 0; };
        if (start == std::string::npos || at + 1 >= size) {
          EXPECT_EQ(has(m.candidates), candidate) << where << " at " << at;
          EXPECT_FALSE(has(m.terminators | m.uploads | m.excluded | m.headers)) << where << " at " << at;
        } else {
          // In the held block, with its look-ahead readable after the line.
          const std::string_view line(held.bytes() + start, at - start);
          const bool terminator = IsCallTerminator(line);
          const LineVerdict verdict = ExamineActivityLine(line, excluded).verdict;
          const bool upload = !terminator && verdict == LineVerdict::Recorded;
          const bool away = !terminator && verdict == LineVerdict::AreaExcluded;
          const bool header = IsCallHeader(line);
          const std::string what = where + " at " + std::to_string(at) + ": " + std::string(line);
          EXPECT_EQ(has(m.terminators), terminator) << what;
          EXPECT_EQ(has(m.uploads), upload) << what;
          EXPECT_EQ(has(m.excluded), away) << what;
          EXPECT_EQ(has(m.headers), header && !upload && !away && !terminator) << what;
          EXPECT_EQ(has(m.candidates), terminator || upload || away || header) << what;
          if (!candidate) {
            EXPECT_FALSE(terminator || upload || away || header) << what;
          }
        }
        start = at + 1 + (bytes[at + 1] == '\n');
      }
      for (size_t i = 0; i < count; ++i) {
        EXPECT_EQ(masks[i].ends, raw[i].ends) << where << " stretch " << i;
        EXPECT_EQ(masks[i].odd, raw[i].odd) << where << " stretch " << i;
      }
    }
  }
}

}  // namespace
}  // namespace kestra
