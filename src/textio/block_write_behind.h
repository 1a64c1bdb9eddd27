// Writing a file's filled blocks on a thread of its own (the consumer) while the caller (the
// producer) fills the next, so that the copy into the page cache, and the disk's writing,
// overlap the work. The blocks are written in the order they are queued; a few may wait at once,
// and the caller waits for a free buffer only when the disk falls that far behind.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/platform.h"

namespace kestra {

class BlockWriteBehind {
 public:
  // Writes on file, which must stay open while this lives, from its current position on, in
  // blocks of blockSize bytes at most.
  BlockWriteBehind(platform::FileHandle file, size_t blockSize);
  // Drops the blocks not yet written, waits for the write under way, then ends the thread.
  ~BlockWriteBehind();
  BlockWriteBehind(const BlockWriteBehind&) = delete;
  BlockWriteBehind& operator=(const BlockWriteBehind&) = delete;

  // Queues the first size bytes of block for writing and puts a free buffer of blockSize bytes
  // in its place, waiting for one while the thread is that far behind. Returns the <cerrno> code
  // of a write that has failed so far, or 0.
  int Queue(std::unique_ptr<char[]>& block, size_t size);
  // Waits until every block queued is written or a write has failed; returns the <cerrno> code
  // of the first write that failed (the blocks after it are not written), or 0.
  int Drain();

 private:
  struct Block {
    std::unique_ptr<char[]> bytes;
    size_t size = 0;
  };

  void Serve();
  int WriteBlock(const Block& block);
  // The thread's wait for queued blocks (or quit_ or draining_), with lock held.
  void AwaitBlocks(std::unique_lock<std::mutex>& lock);
  // The caller's wait until ready() holds, with lock held.
  template <typename Ready>
  void AwaitAsCaller(std::unique_lock<std::mutex>& lock, Ready ready);

  platform::FileHandle file_;
  size_t blockSize_;
  uint64_t written_ = 0;   // the thread's own: bytes written since the start
  uint64_t flushedTo_ = 0;  // the thread's own: where the disk was last asked to write up to
  // Every field below under mutex_. The caller puts filled blocks on queued_ and takes buffers
  // from free_; the thread takes the oldest queued block (writing_ while it writes it), and puts
  // its buffer back on free_.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Block> queued_;
  std::vector<std::unique_ptr<char[]>> free_;
  size_t buffers_ = 0;  // made so far, at most kBuffers
  bool writing_ = false;
  bool quit_ = false;
  bool draining_ = false;  // the caller waits for every block queued to be written
  int error_ = 0;
  bool threadSleeps_ = false;  // so queued blocks wake it
  bool callerSleeps_ = false;  // so buffers given back, or the last write, wake it
  std::thread thread_;
};

}  // namespace kestra
