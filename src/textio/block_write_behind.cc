// The write-behind thread: a mutex and a condition variable hand filled blocks from the caller
// to the thread and free buffers back; every field of the hand-over is read and written with
// the mutex held. A side notifies only when the other sleeps, and a block is filled about as
// fast as it is written, so the thread looks for the next block for a while (a counter that each
// block queued moves on) before it sleeps.
#include "textio/block_write_behind.h"

#include <cassert>
#include <cerrno>
#include <chrono>

#include "base/busy_wait.h"

namespace kestra {

namespace {

using Clock = std::chrono::steady_clock;

// The blocks that may wait to be written, besides the one the caller fills.
constexpr size_t kBuffers = 3;

// How far the written bytes may run ahead of those the disk was asked to write: the thread asks
// as it goes, so that the flush at the end waits for little.
constexpr uint64_t kDiskRequestStep = uint64_t{8} * 1024 * 1024;

// How long the thread looks for the next block before it sleeps: a few blocks' filling.
constexpr Clock::duration kThreadLooks = std::chrono::milliseconds(2);

}  // namespace

bool BlockWriteBehind::Pays() { return ProcessorsToRunOn() >= 2; }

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
  queuedCount_.fetch_add(1, std::memory_order_relaxed);
  if (threadSleeps_) changed_.notify_all();
  if (free_.empty() && buffers_ < kBuffers) {
    ++buffers_;
    const int error = error_;
    lock.unlock();
    block.reset(new char[blockSize_]);
    return error;
  }
  AwaitAsCaller(lock, [this] { return !free_.empty(); });
  block = std::move(free_.back());
  free_.pop_back();
  return error_;
}

int BlockWriteBehind::Drain() {
  std::unique_lock lock(mutex_);
  AwaitAsCaller(lock, [this] { return queued_.empty() && !writing_; });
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

void BlockWriteBehind::AwaitBlock(std::unique_lock<std::mutex>& lock) {
  const auto ready = [this] { return !queued_.empty() || quit_; };
  if (LookBeforeSleeping(lock, queuedCount_, kThreadLooks, ready)) return;
  threadSleeps_ = true;
  changed_.wait(lock, ready);
  threadSleeps_ = false;
}

void BlockWriteBehind::Serve() {
  std::unique_lock lock(mutex_);
  for (;;) {
    AwaitBlock(lock);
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
    if (callerSleeps_) changed_.notify_all();
  }
}

}  // namespace kestra
