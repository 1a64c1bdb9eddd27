#include "logs/classified_blocks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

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
// to a whole read.
TEST(ClassifiedBlocksTest, PiecesTakenByEitherThreadGiveTheMasksOfTheWhole) {
  std::mt19937 random(5);
  const std::string line = "      * File [GAMES12.ZIP] UPLOADED (Area 5)\r\n";
  ClassifiedBlocks blocks(FastestScanPath() == ScanPath::Line ? ScanPath::Portable
                                                              : FastestScanPath());
  for (size_t size : {size_t{1}, size_t{64}, size_t{65537}, size_t{200000}, kReadBlockSize}) {
    std::string bytes;
    while (bytes.size() < size) {
      bytes += std::uniform_int_distribution<int>(0, 3)(random) == 0
                   ? std::string(std::uniform_int_distribution<size_t>(1, 90)(random), 'U')
                   : line.substr(std::uniform_int_distribution<size_t>(0, line.size() - 1)(random));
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
        EXPECT_TRUE(std::equal(whole.begin(), whole.end(), masks))
            << "size " << size << (helped ? " helped" : " alone") << " slot " << slot;
      }
    }
  }
}

}  // namespace
}  // namespace kestra
