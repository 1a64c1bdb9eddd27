// The write-behind thread: a mutex and a condition variable hand filled blocks from the caller
// to the thread and free buffers back; every field of the hand-over is read and written with
// the mutex held. A side sleeps only when it has nothing to do (no block queued, no free
// buffer), and the other wakes it only once half the buffers are ready for it, so that neither
// wakes the other for every block.
#include "textio/block_write_behind.h"

#include <cassert>
#include <cerrno>

namespace kestra {

namespace {

// The blocks that may wait to be written, besides the one the caller fills, and how many of them
// wake a sleeping side: a sleeping thread wakes to this many blocks to write, a sleeping caller
// to this many free buffers.
constexpr size_t kBuffers = 4;
constexpr size_t kWakeAt = kBuffers / 2;

// How far the written bytes may run ahead of those the disk was asked to write: the thread asks
// as it goes, so that the flush at the end waits for little.
constexpr uint64_t kDiskRequestStep = uint64_t{8} * 1024 * 1024;

}  // namespace

BlockWriteBehind::BlockWriteBehind(platform::FileHandle file, size_t blockSize)
    : file_(file), blockSize_(blockSize) {
  thread_ = platform::StartThreadWithoutStops([this] { Serve(); });
}

BlockWriteBehind::~BlockWriteBehind() {
  {
    const std::lock_guard lock(mutex_);
    quit_ = true;
    queued_.clear();
    changed_.notify_all();
  }
  thread_.join();
}

int BlockWriteBehind::Queue(std::unique_ptr<char[]>& block, size_t size) {
  assert(size <= blockSize_ && "a block at most blockSize bytes");
  std::unique_lock lock(mutex_);
  queued_.push_back(Block{std::move(block), size});
  if (threadSleeps_ && queued_.size() >= kWakeAt) changed_.notify_all();
  if (free_.empty() && buffers_ < kBuffers) {
    ++buffers_;
    const int error = error_;
    lock.unlock();
    block.reset(new char[blockSize_]);
    return error;
  }
  if (free_.empty()) AwaitAsCaller(lock, [this] { return free_.size() >= kWakeAt; });
  block = std::move(free_.back());
  free_.pop_back();
  return error_;
}

int BlockWriteBehind::Drain() {
  std::unique_lock lock(mutex_);
  draining_ = true;
  if (threadSleeps_) changed_.notify_all();
  AwaitAsCaller(lock, [this] { return queued_.empty() && !writing_; });
  draining_ = false;
  return error_;
}

template <typename Ready>
void BlockWriteBehind::AwaitAsCaller(std::unique_lock<std::mutex>& lock, Ready ready) {
  callerSleeps_ = true;
  changed_.wait(lock, ready);
  callerSleeps_ = false;
}

int BlockWriteBehind::WriteBlock(const Block& block) {
  size_t done = 0;
  while (done < block.size) {
    size_t wrote = 0;
    // Stop requests never reach this thread, so an interrupted write is only tried again.
    const int error = platform::WriteFile(file_, block.bytes.get() + done, block.size - done, wrote);
    if (error == EINTR) continue;
    if (error != 0) return error;
    done += wrote;
  }
  written_ += block.size;
  if (written_ - flushedTo_ >= kDiskRequestStep) {
    platform::StartWritingToDisk(file_, flushedTo_, written_ - flushedTo_);
    flushedTo_ = written_;
  }
  return 0;
}

void BlockWriteBehind::AwaitBlocks(std::unique_lock<std::mutex>& lock) {
  if (!queued_.empty() || quit_) return;
  threadSleeps_ = true;
  changed_.wait(lock, [this] { return quit_ || queued_.size() >= (draining_ ? 1 : kWakeAt); });
  threadSleeps_ = false;
}

void BlockWriteBehind::Serve() {
  std::unique_lock lock(mutex_);
  for (;;) {
    AwaitBlocks(lock);
    if (quit_) return;
    Block block = std::move(queued_.front());
    queued_.pop_front();
    writing_ = true;
    // After a failed write the blocks queued behind it are only given back.
    const bool write = error_ == 0;
    lock.unlock();
    const int error = write ? WriteBlock(block) : 0;
    lock.lock();
    if (error_ == 0) error_ = error;
    free_.push_back(std::move(block.bytes));
    writing_ = false;
    if (callerSleeps_ && (free_.size() >= kWakeAt || (queued_.empty() && draining_))) {
      changed_.notify_all();
    }
  }
}

}  // namespace kestra
