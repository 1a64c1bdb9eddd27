/*
 * Fills blocks with randomly mixed log lines, line tails and stray bytes, has ClassifiedBlocks
 * work out their masks with and without a second thread, and checks the result two ways. Each
 * candidate's line is cut out again from the CR before it and examined directly, and the masks are
 * compared with those of one portable classification of the whole block. One ClassifiedBlocks
 * serves all the sizes, so masks left by an earlier round must not show in a later one.
 */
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
    // Replaces as many bytes as it inserts, so the storage keeps its size and both margins stay
    // zero.
    storage.replace(kBufferedLookBehind, bytes.size(), bytes);
  }
  const char* bytes() const { return storage.data() + kBufferedLookBehind; }
  std::string storage;
};

// Every piece of a block is done once whichever thread takes it: the masks are those of the
// block classified whole, whether the read-ahead thread helps or not, for blocks of every size up
// to a whole read. What the candidates were found to be holds for the line read from the CR
// before each, a candidate taken off is none of them, and most uploads are found.
TEST(ClassifiedBlocksTest, PiecesTakenByEitherThreadGiveTheMasksOfTheWhole) {
  std::mt19937 random(5);
  const std::string lines[] = {
      "      * File [GAMES12.ZIP] UPLOADED (Area 5)\r\n",
      "      * File [EXCLUDED.ZIP] UPLOADED (Area 7)\r\n",
      "      * File GAMES13.ZIP] UPLOADED (Area 5)\r",
      "      * File [A.ZIP] UPLOADED (Area 5) remaining.\r\n",
      "      * File [DECOY.ZIP] UPLOAD DONE (Area 5)\r\n",
      "12:01 JOHN SMITH [BOISE, ID] 07/02/91\r\n",
      "12:30 Logoff, 12 minutes remaining.\r\n",
  };
  ExclusionTable exclusions{};
  exclusions[3] = "(Area 7)";
  const ExcludedAreas excluded(exclusions);
  // Where this chooses the portable path, both sides run the same classifier and the comparison
  // tests the division into pieces; elsewhere it also sets two classifiers against each other.
  ClassifiedBlocks blocks(
      FastestScanPath() == ScanPath::Line ? ScanPath::Portable : FastestScanPath(), exclusions);
  // With 64-byte blocks and 1024 to a piece, 65537 bytes make 1025 blocks, so the second piece is
  // a single block holding one byte of data; 200000 bytes make 3125 blocks in four pieces, the
  // last of 53.
  for (size_t size : {size_t{1}, size_t{64}, size_t{65537}, size_t{200000}, kReadBlockSize}) {
    std::string bytes;
    while (bytes.size() < size) {
      const std::string& line = lines[std::uniform_int_distribution<size_t>(0, std::size(lines) - 1)(random)];
      const int choice = std::uniform_int_distribution<int>(0, 49)(random);
      if (choice == 0) {
        bytes += std::string(std::uniform_int_distribution<size_t>(1, 90)(random), 'U');
      } else if (choice <= 4) {
        // The tail can be as short as the final LF, which after a whole line ending in CR LF is a
        // lone LF.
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
    // One call with empty carries; a wrong carry at the start of a later piece would show as a
    // difference from these masks.
    LineClassifier(ScanPath::Portable)(held.bytes(), count, whole.data(), LineCarries{});
    for (bool helped : {false, true}) {
      for (int slot : {0, 1}) {
        blocks.Begin(slot, held.bytes(), size);
        std::thread helper;
        if (helped) helper = std::thread([&blocks, slot] { blocks.Help(slot); });
        const LineMasks* masks = blocks.Complete(slot);
        // Joined before the next Begin resets this slot's counters, or a late helper could take
        // pieces of the next job.
        if (helper.joinable()) helper.join();
        const std::string where =
            "size " + std::to_string(size) + (helped ? " helped" : " alone") + " slot " +
            std::to_string(slot);
        size_t uploads = 0;
        size_t found = 0;
        size_t previous = std::string::npos;  // the last CR before the byte
        for (size_t at = 0; at < size; ++at) {
          if (bytes[at] != '\r') continue;
          const LineMasks& m = masks[at / kClassifiedBlock];
          const LineMasks& w = whole[at / kClassifiedBlock];
          const uint64_t bit = uint64_t{1} << (at % kClassifiedBlock);
          // A line with no CR before it in the block is left to the scan, so nothing is checked
          // for it.
          if (previous != std::string::npos && (w.candidates & bit) != 0) {
            const size_t start = previous + 1 + (bytes[previous + 1] == '\n');
            // In the held block, with its look-ahead readable after the line.
            const std::string_view line(held.bytes() + start, at - start);
            // The length is given because the set holds a NUL, which would otherwise end it after
            // the LF.
            const bool plain = line.find_first_of(std::string_view("\n\0\x1a", 3)) ==
                               std::string_view::npos;
            const bool terminator = IsCallTerminator(line);
            const LineVerdict verdict = terminator ? LineVerdict::NotAnUpload
                                                   : ExamineActivityLine(line, excluded).verdict;
            const bool upload = plain && verdict == LineVerdict::Recorded;
            const bool header = !terminator && verdict != LineVerdict::Recorded &&
                                IsCallHeaderInBuffer(line);
            uploads += upload;
            found += (m.uploads & bit) != 0;
            const std::string what = where + " at " + std::to_string(at) + ": " + std::string(line);
            // These checks run one way: a bit that is set must be right, but a missing one is
            // allowed, since some candidates are left to the scan.
            EXPECT_TRUE((m.uploads & bit) == 0 || upload) << what;
            EXPECT_TRUE((m.terminators & bit) == 0 || (plain && terminator)) << what;
            EXPECT_TRUE((m.headers & bit) == 0 || (plain && header)) << what;
            if ((m.candidates & bit) == 0) {
              EXPECT_TRUE(plain && !terminator && !header && verdict == LineVerdict::NotAnUpload)
                  << what;
            }
          }
          previous = at;
        }
        // 18 found of 20 passes (180 against 180) and 17 fails; a block without uploads passes as
        // 0 against 0.
        EXPECT_GE(found * 10, uploads * 9) << where << ": most uploads are found";
        for (size_t i = 0; i < count; ++i) {
          LineMasks classified = masks[i];
          const uint64_t taken = classified.uploads | classified.terminators | classified.headers;
          EXPECT_EQ(taken & ~classified.candidates, 0u) << where << " block " << i;
          EXPECT_EQ(classified.candidates & ~whole[i].candidates, 0u) << where << " block " << i;
          EXPECT_EQ(classified.uploads & ~whole[i].uploads, 0u) << where << " block " << i;
          // Puts back the fields that examining the candidates changes, so that equality tests
          // what the classifier alone wrote, such as ends and odd.
          classified.candidates = whole[i].candidates;
          classified.uploads = whole[i].uploads;
          classified.terminators = 0;
          classified.headers = 0;
          EXPECT_EQ(classified, whole[i]) << where << " block " << i;
        }
      }
    }
  }
}

}  // namespace
}  // namespace kestra
