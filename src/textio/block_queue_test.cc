#include "textio/block_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

namespace kestra {
namespace {

constexpr size_t kBlock = 64;

// The bytes of block number n: they tell it from every other block.
std::string BlockBytes(int n) {
  return std::string(kBlock, static_cast<char>('a' + n % 26)) + std::to_string(n);
}

// Many more blocks than the queue holds arrive in the order handed on, whole, with the producer
// and the consumer each faster than the other in turn, so that both sleep.
TEST(BlockQueueTest, BlocksArriveInTheOrderHandedOn) {
  for (const int blocks : {2, 3, 4, 8}) {
    BlockQueue queue(blocks, kBlock + 8, 4, 4);
    constexpr int kCount = 500;
    std::thread producer([&queue] {
      for (int n = 0; n <= kCount; ++n) {
        const int index = queue.AwaitEmpty();
        ASSERT_GE(index, 0);
        const std::string bytes = n < kCount ? BlockBytes(n) : std::string();
        bytes.copy(queue.BytesOf(index), bytes.size());
        if ((n / 50) % 2 == 0) std::this_thread::sleep_for(std::chrono::microseconds(50));
        queue.Hand(index, bytes.size(), 0);
      }
    });
    BlockQueue::Filled block;
    for (int n = 0; n < kCount; ++n) {
      ASSERT_TRUE(queue.Take(block));
      ASSERT_EQ(std::string(block.bytes, block.size), BlockBytes(n)) << blocks << " blocks";
      ASSERT_EQ(block.error, 0);
      if ((n / 50) % 2 == 1) std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    ASSERT_TRUE(queue.Take(block));
    EXPECT_EQ(block.size, 0u) << "the producer's last block";
    producer.join();
  }
}

// A failed read is handed on after the blocks before it, and is the last block: the consumer
// gets the blocks read, then the error.
TEST(BlockQueueTest, AFailedReadIsHandedOnInItsPlace) {
  BlockQueue queue(4, kBlock + 8, 4, 4);
  std::thread producer([&queue] {
    for (int n = 0; n < 3; ++n) {
      const int index = queue.AwaitEmpty();
      BlockBytes(n).copy(queue.BytesOf(index), kBlock + 8);
      queue.Hand(index, BlockBytes(n).size(), 0);
    }
    queue.Hand(queue.AwaitEmpty(), 0, EIO);
  });
  BlockQueue::Filled block;
  for (int n = 0; n < 3; ++n) {
    ASSERT_TRUE(queue.Take(block));
    EXPECT_EQ(std::string(block.bytes, block.size), BlockBytes(n));
    EXPECT_EQ(block.error, 0);
  }
  ASSERT_TRUE(queue.Take(block));
  EXPECT_EQ(block.error, EIO);
  EXPECT_EQ(block.size, 0u);
  producer.join();
}

// Stop wakes a producer asleep on a full queue and a consumer asleep on an empty one, and every
// wait after it returns at once.
TEST(BlockQueueTest, AStopWakesEitherSideAsleep) {
  {
    BlockQueue queue(2, kBlock, 0, 0);
    std::atomic<int> handed{0};
    std::atomic<bool> woken{false};
    std::thread producer([&] {
      for (int index; (index = queue.AwaitEmpty()) >= 0;) {
        queue.Hand(index, kBlock, 0);
        ++handed;
      }
      woken = true;
    });
    // The producer fills both blocks and sleeps: nothing is taken.
    while (handed < 2) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(woken);
    queue.Stop();
    producer.join();
    EXPECT_TRUE(woken);
    EXPECT_EQ(handed, 2);
    BlockQueue::Filled block;
    EXPECT_FALSE(queue.Take(block));
  }
  {
    BlockQueue queue(4, kBlock, 0, 0);
    std::atomic<bool> woken{false};
    bool took = true;
    std::thread consumer([&] {
      BlockQueue::Filled block;
      took = queue.Take(block);
      woken = true;
    });
    // Asleep on the empty queue, the consumer is not woken by one block, fewer than half.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    queue.Hand(queue.AwaitEmpty(), kBlock, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(woken);
    queue.Stop();
    consumer.join();
    EXPECT_FALSE(took);
    EXPECT_EQ(queue.AwaitEmpty(), -1);
  }
}

}  // namespace
}  // namespace kestra
