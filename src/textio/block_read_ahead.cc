// The read-ahead thread. The two threads hand a read over through one atomic step: the caller
// sets kAsked (or kQuit), the thread sets kDone. A block moves in well under a millisecond and
// the caller works through one in about as long, so each side looks for the other's step for a
// while before it sleeps: waking a sleeping thread costs the waker a system call that, on a
// virtual machine, takes longer than the look.
#include "textio/block_read_ahead.h"

#include <chrono>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace kestra {

namespace {

using Clock = std::chrono::steady_clock;

// The caller's wait is for a read already under way; the thread's, for the caller to get
// through a block.
constexpr Clock::duration kCallerLooks = std::chrono::milliseconds(2);
constexpr Clock::duration kThreadLooks = std::chrono::milliseconds(1);
constexpr int kLooksBetweenClockReads = 256;

// Eases one look of a busy wait on the processor.
void Pause() {
#if defined(__x86_64__)
  _mm_pause();
#endif
}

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
  step_.store(kQuit, std::memory_order_release);
  step_.notify_all();
  thread_.join();
}

BlockReadAhead::Step BlockReadAhead::AwaitStepOtherThan(Step from, Clock::duration looking) {
  const Clock::time_point until = Clock::now() + (LooksPay() ? looking : Clock::duration{});
  do {
    for (int look = 0; look < kLooksBetweenClockReads; ++look) {
      const int step = step_.load(std::memory_order_acquire);
      if (step != from) return static_cast<Step>(step);
      Pause();
    }
  } while (Clock::now() < until);
  step_.wait(from, std::memory_order_acquire);
  return static_cast<Step>(step_.load(std::memory_order_acquire));
}

void BlockReadAhead::StartRead(char* bytes, size_t size, BlockCompanion* companion, int slot) {
  bytes_ = bytes;
  size_ = size;
  companion_ = companion;
  slot_ = slot;
  busy_ = true;
  step_.store(kAsked, std::memory_order_release);
  if (!thread_.joinable()) {
    thread_ = platform::StartThreadWithoutStops([this] { Serve(); });
  } else {
    step_.notify_all();
  }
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
    step_.store(kDone, std::memory_order_release);
    step_.notify_all();
    if (helped != nullptr) helped->Help(slot);
  }
}

}  // namespace kestra
