// A bounded queue of blocks read from a file, from one producer thread that fills them to one
// consumer that takes them in order: the reading stage and the scanning stage of a log's scan.
// The blocks live in the queue; a block's index names it for side data kept beside the queue.
// Each side sleeps only when the queue is empty (the consumer) or full (the producer), and the
// other side wakes it only once half the queue is ready for it again, so that neither wakes the
// other for every block.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>

namespace kestra {

class BlockQueue {
 public:
  // A block handed to the consumer: its index, its bytes, the count read and the <cerrno> code
  // of a read that failed (0 when it did not). A block of 0 bytes, or one with an error, is the
  // producer's last.
  struct Filled {
    int index = 0;
    const char* bytes = nullptr;
    size_t size = 0;
    int error = 0;
  };

  // blocks blocks (at least 2) of blockSize bytes each, with lookBehind bytes before each block
  // and lookAhead bytes after it that may be read (their values are of no meaning).
  BlockQueue(int blocks, size_t blockSize, size_t lookBehind, size_t lookAhead);
  BlockQueue(const BlockQueue&) = delete;
  BlockQueue& operator=(const BlockQueue&) = delete;

  int blocks() const { return blocks_; }
  size_t blockSize() const { return blockSize_; }

  // The producer's side. Returns the index of the next block to fill, sleeping while every block
  // is filled or held; -1 once the queue is stopped.
  int AwaitEmpty();
  // The bytes of the block of index, blockSize long.
  char* BytesOf(int index) const;
  // Hands the block AwaitEmpty gave on with size bytes read and error (a <cerrno> code or 0).
  void Hand(int index, size_t size, int error);
  // The blocks handed on that the consumer has not yet taken.
  int FilledCount();

  // The consumer's side. Gives back the block taken before (if any), then takes the next filled
  // block into block, sleeping while there is none; false once the queue is stopped.
  bool Take(Filled& block);

  // Wakes both sides and makes every wait after it return at once (AwaitEmpty -1, Take false).
  void Stop();

 private:
  // The producer's next index is (head_ + filled_ + held_) % blocks_; the consumer's is head_.
  int EmptyCount() const { return blocks_ - filled_ - held_; }

  const int blocks_;
  const size_t blockSize_;
  const size_t stride_;
  const size_t lookBehind_;
  std::unique_ptr<char[]> storage_;
  std::unique_ptr<size_t[]> sizes_;
  std::unique_ptr<int[]> errors_;
  // Every field below under mutex_.
  std::mutex mutex_;
  std::condition_variable producerWakes_;
  std::condition_variable consumerWakes_;
  int head_ = 0;       // the oldest block filled and not taken, or the one held
  int filled_ = 0;     // blocks handed on and not taken
  int held_ = 0;       // 1 while the consumer holds a block
  bool last_ = false;  // the producer handed on its last block
  bool producerSleeps_ = false;
  bool consumerSleeps_ = false;
  bool stopped_ = false;
};

}  // namespace kestra
