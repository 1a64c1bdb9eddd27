#include "logs/line_classifier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "logs/scan_kernels.h"

namespace kestra {
namespace {

LineClassifyFunction ClassifierOf(ScanPath path) { return ScanKernelsFor(path).classify; }

// A test of every classifier, run for each; a path the processor cannot run is skipped.
class EveryClassifierTest : public ::testing::TestWithParam<ScanPath> {
 protected:
  void SetUp() override {
    if (!ProcessorRuns(GetParam())) {
      GTEST_SKIP() << "this processor cannot run the " << ScanPathName(GetParam()) << " path";
    }
  }
};

// The line masks of bytes placed after kClassifierLookBehind bytes of fill, with room after
// them, classified from their first byte.
std::vector<LineMasks> Classify(ScanPath path, const std::string& bytes, char fill = ' ') {
  const size_t blocks = (bytes.size() + kClassifiedBlock - 1) / kClassifiedBlock;
  std::string padded(kClassifierLookBehind, fill);
  padded += bytes;
  padded.resize(kClassifierLookBehind + blocks * kClassifiedBlock + kClassifierLookAhead, fill);
  std::vector<LineMasks> masks(blocks);
  ClassifierOf(path)(padded.data() + kClassifierLookBehind, blocks, masks.data(), {});
  return masks;
}

uint64_t Bits(std::initializer_list<int> positions) {
  uint64_t bits = 0;
  for (int i : positions) bits |= uint64_t{1} << i;
  return bits;
}

TEST(LineClassifierTest, MarksTheLineEndsOddBytesAndCandidatesOfABlock) {
  using namespace std::string_literals;
  const std::string block =
      "1:2 X [Y] 08/15/91\r\nr 3 remaining.\r\nUPLOADED\0\x1a\nx\r\nUP12345D/ab\r\n\r"s;
  ASSERT_EQ(block.size(), 64u);
  const std::vector<LineMasks> masks = Classify(ScanPath::Portable, block);
  ASSERT_EQ(masks.size(), 1u);
  EXPECT_EQ(masks[0].ends, Bits({18, 34, 48, 61, 63}));
  EXPECT_EQ(masks[0].odd, Bits({44, 45, 46})) << "the NUL, the Ctrl-Z and the LF after it";
  // The header, the terminator, and the ends of the two lines with an upload mark (at 36 and
  // 50); not the empty line at the end.
  EXPECT_EQ(masks[0].candidates, Bits({18, 34, 48, 61}));
  EXPECT_EQ(masks[0].uploads, Bits({48, 61}));
}

TEST_P(EveryClassifierTest, GivesThePortableMasks) {
  std::mt19937 random(7);
  // Bytes drawn mostly from the ones the masks look at, so that every mask is often set.
  const std::string alphabet = std::string("\r\n\0\x1a/.grUPD ", 12) + "\xff\x80\x01xyz";
  for (int round = 0; round < 300; ++round) {
    std::string bytes(std::uniform_int_distribution<size_t>(1, 700)(random), ' ');
    for (char& byte : bytes) {
      byte = alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(random)];
    }
    const char fill = round % 2 == 0 ? 'r' : '\r';
    const std::vector<LineMasks> expected = Classify(ScanPath::Portable, bytes, fill);
    EXPECT_EQ(Classify(GetParam(), bytes, fill), expected) << "round " << round;
  }
}

// The line masks of bytes classified whole, on path, from their first byte.
std::vector<LineMasks> ClassifyLines(ScanPath path, const std::string& padded, size_t blocks,
                                     size_t from = 0, LineCarries carries = {}) {
  std::vector<LineMasks> masks(blocks - from);
  ClassifierOf(path)(padded.data() + kClassifierLookBehind + from * kClassifiedBlock,
                       blocks - from, masks.data(), carries);
  return masks;
}

// Line masks worked out a piece at a time, with the carries out of the piece before going into
// each, are those of the whole, on every path: CRs, LFs after them and upload marks whose lines
// run across the pieces' edges.
TEST_P(EveryClassifierTest, LineMasksInPiecesAreThoseOfTheWhole) {
  std::mt19937 random(11);
  const std::string alphabet = std::string("\r\n\0\x1a/.grUPD ", 12) + "UUPPxyz";
  for (int round = 0; round < 200; ++round) {
    const size_t blocks = std::uniform_int_distribution<size_t>(2, 12)(random);
    std::string padded(kClassifierLookBehind + blocks * kClassifiedBlock + kClassifierLookAhead,
                       ' ');
    for (char& byte : padded) {
      byte = alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(random)];
    }
    const std::vector<LineMasks> whole = ClassifyLines(ScanPath::Portable, padded, blocks);
    {
      const ScanPath path = GetParam();
      EXPECT_EQ(ClassifyLines(path, padded, blocks), whole) << "round " << round;
      for (size_t from = 1; from < blocks; ++from) {
        std::vector<LineMasks> before(from);
        const LineCarries carries =
            ClassifierOf(path)(padded.data() + kClassifierLookBehind, from, before.data(), {});
        const std::vector<LineMasks> piece = ClassifyLines(path, padded, blocks, from, carries);
        EXPECT_TRUE(std::equal(piece.begin(), piece.end(), whole.begin() + from))
            << "round " << round << " piece from block " << from;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, EveryClassifierTest,
                         ::testing::Values(ScanPath::Portable, ScanPath::Avx2, ScanPath::Avx512),
                         [](const ::testing::TestParamInfo<ScanPath>& param) {
                           return std::string(ScanPathName(param.param));
                         });

}  // namespace
}  // namespace kestra
