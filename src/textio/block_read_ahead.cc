// The read-ahead thread. The two threads hand a read over through one atomic step: the caller
// sets kAsked (or kQuit), the thread sets kDone; a side that has looked long enough sleeps on a
// condition variable until the step changes. A block moves in well under a millisecond and
// the caller works through one in about as long, so each side looks for the other's step for a
// while before it sleeps: waking a sleeping thread costs the waker a system call that, on a
// virtual machine, takes longer than the look.
#include "textio/block_read_ahead.h"

#include <chrono>

#include "base/busy_wait.h"

namespace kestra {

namespace {

using Clock = std::chrono::steady_clock;

// The caller's wait is for a read already under way; the thread's, for the caller to get
// through a block.
constexpr Clock::duration kCallerLooks = std::chrono::milliseconds(2);
constexpr Clock::duration kThreadLooks = std::chrono::milliseconds(1);
constexpr int kLooksBetweenClockReads = 256;

int Processors() {
  static const int processors = platform::ProcessorsForThisProcess();
  return processors;
}

// Looking only pays where the caller and the read-ahead thread each have a processor of their
// own, with some to spare; elsewhere a looking thread takes the others' time.
bool LooksPay() { return Processors() >= 4; }

}  // namespace

bool BlockReadAhead::Pays() { return Processors() >= 2; }

BlockReadAhead::~BlockReadAhead() {
  if (!thread_.joinable()) return;
  if (busy_) AwaitStepOtherThan(kAsked, kCallerLooks);
  SetStep(kQuit);
  thread_.join();
}

BlockReadAhead::Step BlockReadAhead::AwaitStepOtherThan(Step from, Clock::duration looking) {
  const Clock::time_point until = Clock::now() + (LooksPay() ? looking : Clock::duration{});
  do {
    for (int look = 0; look < kLooksBetweenClockReads; ++look) {
      const int step = step_.load(std::memory_order_acquire);
      if (step != from) return static_cast<Step>(step);
      EaseBusyWait();
    }
  } while (Clock::now() < until);
  std::unique_lock lock(mutex_);
  sleepers_.fetch_add(1);
  changed_.wait(lock, [this, from] { return step_.load() != from; });
  sleepers_.fetch_sub(1);
  return static_cast<Step>(step_.load());
}

// The step, and a wake-up for a thread asleep waiting for it: one that counted itself a sleeper
// before this store is woken (it waits under the lock), one that counts itself after it sees the
// new step and does not sleep.
void BlockReadAhead::SetStep(Step step) {
  step_.store(step);
  if (sleepers_.load() > 0) {
    const std::lock_guard lock(mutex_);
    changed_.notify_all();
  }
}

void BlockReadAhead::StartRead(char* bytes, size_t size, BlockCompanion* companion, int slot) {
  bytes_ = bytes;
  size_ = size;
  companion_ = companion;
  slot_ = slot;
  busy_ = true;
  SetStep(kAsked);
  if (!thread_.joinable()) thread_ = platform::StartThreadWithoutStops([this] { Serve(); });
}

int BlockReadAhead::Finish(size_t& done) {
  AwaitStepOtherThan(kAsked, kCallerLooks);
  busy_ = false;
  done = done_;
  return error_;
}

void BlockReadAhead::Serve() {
  for (Step step = kAsked;; step = AwaitStepOtherThan(kDone, kThreadLooks)) {
    if (step == kQuit) return;
    if (step != kAsked) continue;
    size_t done = 0;
    const int error = platform::ReadFile(file_, bytes_, size_, done);
    BlockCompanion* helped = error == 0 && done > 0 ? companion_ : nullptr;
    if (helped != nullptr) helped->Begin(slot_, bytes_, done);
    const int slot = slot_;
    error_ = error;
    done_ = done;
    SetStep(kDone);
    if (helped != nullptr) helped->Help(slot);
  }
}

}  // namespace kestra
