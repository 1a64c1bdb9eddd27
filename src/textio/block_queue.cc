// The bounded queue: one mutex, two condition variables (one per side), and a count of filled
// blocks. A side notifies only while the other sleeps, and only once the count has crossed half
// the queue (or the producer's last block is in), so that a sleeping side wakes to half a queue
// of work and the side that never sleeps makes one system call per half queue at most.
#include "textio/block_queue.h"

#include <cassert>

namespace kestra {

BlockQueue::BlockQueue(int blocks, size_t blockSize, size_t lookBehind, size_t lookAhead)
    : blocks_(blocks),
      blockSize_(blockSize),
      stride_(lookBehind + blockSize + lookAhead),
      lookBehind_(lookBehind),
      storage_(new char[stride_ * static_cast<size_t>(blocks)]()),
      sizes_(new size_t[static_cast<size_t>(blocks)]()),
      errors_(new int[static_cast<size_t>(blocks)]()) {
  assert(blocks >= 2 && "a queue of at least two blocks");
}

char* BlockQueue::BytesOf(int index) const {
  return storage_.get() + stride_ * static_cast<size_t>(index) + lookBehind_;
}

int BlockQueue::AwaitEmpty() {
  std::unique_lock lock(mutex_);
  if (EmptyCount() == 0 && !stopped_) {
    producerSleeps_ = true;
    // Woken with half the queue empty, or by Stop.
    producerWakes_.wait(lock, [this] { return stopped_ || EmptyCount() * 2 >= blocks_; });
    producerSleeps_ = false;
  }
  if (stopped_) return -1;
  return (head_ + filled_ + held_) % blocks_;
}

void BlockQueue::Hand(int index, size_t size, int error) {
  assert(size <= blockSize_ && "at most a block");
  sizes_[static_cast<size_t>(index)] = size;
  errors_[static_cast<size_t>(index)] = error;
  const std::lock_guard lock(mutex_);
  assert(!last_ && "nothing after the last block");
  assert(index == (head_ + filled_ + held_) % blocks_ && "the block AwaitEmpty gave");
  ++filled_;
  last_ = size == 0 || error != 0;
  if (consumerSleeps_ && (last_ || filled_ * 2 >= blocks_)) consumerWakes_.notify_one();
}

int BlockQueue::FilledCount() {
  const std::lock_guard lock(mutex_);
  return filled_;
}

bool BlockQueue::Take(Filled& block) {
  std::unique_lock lock(mutex_);
  if (held_ != 0) {
    held_ = 0;
    head_ = (head_ + 1) % blocks_;
    if (producerSleeps_ && EmptyCount() * 2 >= blocks_) producerWakes_.notify_one();
  }
  if (filled_ == 0 && !stopped_) {
    consumerSleeps_ = true;
    // Woken with half the queue filled, after the producer's last block, or by Stop.
    consumerWakes_.wait(lock, [this] { return stopped_ || last_ || filled_ * 2 >= blocks_; });
    consumerSleeps_ = false;
  }
  if (stopped_) return false;
  assert(filled_ > 0 && "a block is filled");
  --filled_;
  held_ = 1;
  const auto at = static_cast<size_t>(head_);
  block = Filled{head_, BytesOf(head_), sizes_[at], errors_[at]};
  return true;
}

void BlockQueue::Stop() {
  const std::lock_guard lock(mutex_);
  stopped_ = true;
  producerWakes_.notify_one();
  consumerWakes_.notify_one();
}

}  // namespace kestra
