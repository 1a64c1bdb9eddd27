// The read-ahead thread: a mutex and a condition variable hand one read at a time from the
// caller to the thread and its result back. Each side sleeps on the condition variable until
// the other has set what it waits for, and notifies while it holds the mutex, so that no wake-up
// is lost between the test and the sleep.
#include "textio/block_read_ahead.h"

#include <cassert>

namespace kestra {

bool BlockReadAhead::Pays() {
  static const int processors = platform::ProcessorsForThisProcess();
  return processors >= 2;
}

BlockReadAhead::~BlockReadAhead() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    quit_ = true;
    changed_.notify_all();
  }
  thread_.join();
}

void BlockReadAhead::StartRead(char* bytes, size_t size, BlockCompanion* companion, int slot) {
  assert(!busy_ && "one read at a time");
  busy_ = true;
  {
    const std::lock_guard lock(mutex_);
    bytes_ = bytes;
    size_ = size;
    companion_ = companion;
    slot_ = slot;
    read_ = false;
    asked_ = true;
    changed_.notify_all();
  }
  if (!thread_.joinable()) thread_ = platform::StartThreadWithoutStops([this] { Serve(); });
}

int BlockReadAhead::Finish(size_t& done) {
  assert(busy_ && "a read was started");
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return read_; });
  busy_ = false;
  done = done_;
  return error_;
}

void BlockReadAhead::AwaitHelpDone() {
  assert(!busy_ && "the read was finished");
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !working_; });
}

void BlockReadAhead::Serve() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return asked_ || quit_; });
    if (quit_) return;
    asked_ = false;
    working_ = true;
    char* const bytes = bytes_;
    const size_t size = size_;
    const int slot = slot_;
    BlockCompanion* const companion = companion_;
    lock.unlock();
    size_t done = 0;
    const int error = platform::ReadFile(file_, bytes, size, done);
    BlockCompanion* const helped = error == 0 && done > 0 ? companion : nullptr;
    // Begun before the read is handed over, so that the caller sees the block begun.
    if (helped != nullptr) helped->Begin(slot, bytes, done);
    lock.lock();
    error_ = error;
    done_ = done;
    read_ = true;
    changed_.notify_all();
    if (helped == nullptr) {
      working_ = false;
      continue;
    }
    lock.unlock();
    helped->Help(slot);
    lock.lock();
    // Cleared only after Help has returned: until then the thread may still touch the block.
    working_ = false;
    changed_.notify_all();
  }
}

}  // namespace kestra
