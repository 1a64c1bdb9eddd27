#include "textio/block_write_behind.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "support/scratch_directory.h"

namespace kestra {
namespace {

constexpr size_t kBlock = 4096;

// Fills block with size bytes that tell this block from the others.
void Fill(char* block, size_t size, int number, std::string& expected) {
  for (size_t i = 0; i < size; ++i) block[i] = static_cast<char>('a' + (number + i / 97) % 26);
  expected.append(block, size);
}

// Many more blocks than buffers, full and part-filled, land in order and whole, however far
// the thread falls behind.
TEST(BlockWriteBehindTest, BlocksLandInTheOrderQueued) {
  const testing::ScratchDirectory dir;
  platform::FileHandle file = platform::kNoFile;
  ASSERT_EQ(platform::OpenFile(dir.path() / "OUT.TXT", platform::OpenMode::Write, file), 0);
  std::string expected;
  {
    BlockWriteBehind behind(file, kBlock);
    std::unique_ptr<char[]> block(new char[kBlock]);
    for (int number = 0; number < 200; ++number) {
      const size_t size = number % 3 == 0 ? kBlock : kBlock / (number % 7 + 2);
      Fill(block.get(), size, number, expected);
      ASSERT_EQ(behind.Queue(block, size), 0);
      ASSERT_NE(block, nullptr);
    }
    EXPECT_EQ(behind.Drain(), 0);
  }
  platform::CloseFile(file);
  EXPECT_EQ(dir.Read("OUT.TXT"), expected);
}

// A write that fails is returned by Drain and by every Queue after it, and the blocks behind it
// are not written.
TEST(BlockWriteBehindTest, AFailedWriteIsReturnedAndStopsTheWrites) {
  const testing::ScratchDirectory dir;
  dir.Write("IN.TXT", "");
  platform::FileHandle file = platform::kNoFile;
  ASSERT_EQ(platform::OpenFile(dir.path() / "IN.TXT", platform::OpenMode::Read, file), 0);
  BlockWriteBehind behind(file, kBlock);
  std::unique_ptr<char[]> block(new char[kBlock]);
  std::string unused;
  Fill(block.get(), kBlock, 0, unused);
  behind.Queue(block, kBlock);
  const int error = behind.Drain();
  EXPECT_NE(error, 0);
  for (int i = 0; i < 5; ++i) {
    Fill(block.get(), kBlock, i, unused);
    EXPECT_EQ(behind.Queue(block, kBlock), error);
  }
  EXPECT_EQ(behind.Drain(), error);
  platform::CloseFile(file);
  EXPECT_EQ(dir.Read("IN.TXT"), "");
}

}  // namespace
}  // namespace kestra
