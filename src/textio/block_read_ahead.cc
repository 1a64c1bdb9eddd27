// The read-ahead thread: a mutex and a condition variable hand one read at a time from the
// caller to the thread and its result back. Every field of the hand-over is read and written
// with the mutex held; a side notifies while it holds it, so that no wake-up is lost between the
// test and the sleep. A block moves in well under a millisecond and the caller works through one
// in about as long, so a waiting side first looks for a change for a while (a counter that each
// change moves on) and only then sleeps: waking a sleeping thread costs the waker a system call
// and the sleeper a wake-up that, on a virtual machine, take longer than the look (with sleeping
// alone, 6 to 8 % more time on the bench's logs of short calls).
#include "textio/block_read_ahead.h"

#include <algorithm>
#include <cassert>

#include "base/busy_wait.h"

namespace kestra {

namespace {

using Clock = std::chrono::steady_clock;

// The caller's wait is for a read already under way; the thread's, for the caller to get
// through a block.
constexpr Clock::duration kCallerLooks = std::chrono::milliseconds(2);
constexpr Clock::duration kThreadLooks = std::chrono::milliseconds(1);
// Helpers beside the read-ahead thread, where the caller, the thread, the report's writer and
// one more have processors of their own: more than two do not shorten a run.
constexpr int kMostHelpers = 2;

}  // namespace

bool BlockReadAhead::Pays() { return ProcessorsToRunOn() >= 2; }

BlockReadAhead::BlockReadAhead(platform::FileHandle file)
    : file_(file), helperCount_(std::clamp(ProcessorsToRunOn() - 4, 0, kMostHelpers)) {}

template <typename Ready>
void BlockReadAhead::Await(std::unique_lock<std::mutex>& lock, Clock::duration looking,
                           Ready ready) {
  if (!LookBeforeSleeping(lock, changes_, looking, ready)) changed_.wait(lock, ready);
}

void BlockReadAhead::Post() {
  changes_.fetch_add(1, std::memory_order_relaxed);
  changed_.notify_all();
}

BlockReadAhead::~BlockReadAhead() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    quit_ = true;
    Post();
  }
  thread_.join();
  for (std::thread& helper : helpers_) helper.join();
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
    Post();
  }
  if (!thread_.joinable()) {
    thread_ = platform::StartThreadWithoutStops([this] { Serve(); });
    for (int i = 0; i < helperCount_; ++i) {
      helpers_.push_back(platform::StartThreadWithoutStops([this] { HelpOut(); }));
    }
  }
}

int BlockReadAhead::Finish(size_t& done) {
  assert(busy_ && "a read was started");
  std::unique_lock lock(mutex_);
  Await(lock, kCallerLooks, [this] { return read_; });
  busy_ = false;
  done = done_;
  return error_;
}

void BlockReadAhead::AwaitHelpDone() {
  assert(!busy_ && "the read was finished");
  std::unique_lock lock(mutex_);
  open_ = false;
  Await(lock, kCallerLooks,
        [this] { return !working_ && helping_[0] == 0 && helping_[1] == 0; });
}

void BlockReadAhead::Serve() {
  std::unique_lock lock(mutex_);
  for (;;) {
    Await(lock, kThreadLooks, [this] { return asked_ || quit_; });
    if (quit_) return;
    asked_ = false;
    working_ = true;
    char* const bytes = bytes_;
    const size_t size = size_;
    const int slot = slot_;
    BlockCompanion* const companion = companion_;
    // A helper still in the block read two reads ago reads this buffer and this slot's work.
    Await(lock, kThreadLooks, [this, slot] { return helping_[slot] == 0; });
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
    if (helped != nullptr) {
      open_ = true;
      ++generation_;
      helpSlot_ = slot;
      helpCompanion_ = helped;
    }
    Post();
    // With helpers the thread only reads: on a log in the system's cache the copy is the
    // longest step of a block, and a thread that also took pieces would start the next read
    // later (7 to 13 % longer runs on the bench's logs of few uploads).
    if (helped == nullptr || helperCount_ > 0) {
      working_ = false;
      continue;
    }
    lock.unlock();
    helped->Help(slot);
    lock.lock();
    // Cleared only after Help has returned: until then the thread may still touch the block.
    working_ = false;
    Post();
  }
}

void BlockReadAhead::HelpOut() {
  std::unique_lock lock(mutex_);
  unsigned seen = generation_;
  for (;;) {
    Await(lock, kThreadLooks, [this, &seen] { return quit_ || (open_ && generation_ != seen); });
    if (quit_) return;
    seen = generation_;
    const int slot = helpSlot_;
    BlockCompanion* const companion = helpCompanion_;
    ++helping_[slot];
    lock.unlock();
    companion->Help(slot);
    lock.lock();
    --helping_[slot];
    Post();
  }
}

}  // namespace kestra
