#include "logs/classified_blocks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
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

// Every piece of a block is done once whichever thread takes it: the masks are those of the
// block classified whole, whether the read-ahead thread helps or not, for blocks of every size up
// to a whole read. Each candidate marked as an upload is one, read from the CR before it, and
// most uploads are marked.
TEST(ClassifiedBlocksTest, PiecesTakenByEitherThreadGiveTheMasksOfTheWhole) {
  std::mt19937 random(5);
  const std::string lines[] = {
      "      * File [GAMES12.ZIP] UPLOADED (Area 5)\r\n",
      "      * File [EXCLUDED.ZIP] UPLOADED (Area 7)\r\n",
      "      * File GAMES13.ZIP] UPLOADED (Area 5)\r",
      "      * File [A.ZIP] UPLOADED (Area 5) remaining.\r\n",
      "      * File [DECOY.ZIP] UPLOAD DONE (Area 5)\r\n",
      "12:01 JOHN SMITH [BOISE, ID] 07/02/91\r\n",
  };
  ExclusionTable exclusions{};
  exclusions[3] = "(Area 7)";
  const ExcludedAreas excluded(exclusions);
  ClassifiedBlocks blocks(
      FastestScanPath() == ScanPath::Line ? ScanPath::Portable : FastestScanPath(), exclusions);
  for (size_t size : {size_t{1}, size_t{64}, size_t{65537}, size_t{200000}, kReadBlockSize}) {
    std::string bytes;
    while (bytes.size() < size) {
      const std::string& line = lines[std::uniform_int_distribution<size_t>(0, 5)(random)];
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
    std::vector<LineMasks> whole(count);
    LineClassifier(ScanPath::Portable)(held.bytes(), count, whole.data(), LineCarries{});
    for (bool helped : {false, true}) {
      for (int slot : {0, 1}) {
        blocks.Begin(slot, held.bytes(), size);
        std::thread helper;
        if (helped) helper = std::thread([&blocks, slot] { blocks.Help(slot); });
        const LineMasks* masks = blocks.Complete(slot);
        if (helper.joinable()) helper.join();
        const std::string where =
            "size " + std::to_string(size) + (helped ? " helped" : " alone") + " slot " +
            std::to_string(slot);
        size_t uploads = 0;
        size_t marked = 0;
        size_t previous = std::string::npos;  // the last CR before the byte
        for (size_t at = 0; at < size; ++at) {
          if (bytes[at] != '\r') continue;
          const LineMasks& m = masks[at / kClassifiedBlock];
          const LineMasks& w = whole[at / kClassifiedBlock];
          const uint64_t bit = uint64_t{1} << (at % kClassifiedBlock);
          if (previous != std::string::npos && (w.candidates & bit) != 0) {
            const size_t start = previous + 1 + (bytes[previous + 1] == '\n');
            const std::string_view line(bytes.data() + start, at - start);
            const bool plain = line.find_first_of(std::string_view("\n\0\x1a", 3)) ==
                               std::string_view::npos;
            const bool upload =
                plain && !IsCallTerminator(line) &&
                ExamineActivityLine(line, excluded).verdict == LineVerdict::Recorded;
            uploads += upload;
            marked += (m.uploads & bit) != 0;
            if ((m.uploads & bit) != 0) {
              EXPECT_TRUE(upload) << where << ": marked at " << at << ": " << line;
            }
          }
          previous = at;
        }
        EXPECT_GE(marked * 10, uploads * 9) << where << ": most uploads are marked";
        for (size_t i = 0; i < count; ++i) {
          LineMasks classified = masks[i];
          EXPECT_EQ(classified.uploads & ~whole[i].uploads, 0u) << where << " block " << i;
          classified.uploads = whole[i].uploads;
          EXPECT_EQ(classified, whole[i]) << where << " block " << i;
        }
      }
    }
  }
}

}  // namespace
}  // namespace kestra
