// The read-ahead thread. The two threads hand the read over through one atomic step: the
// caller sets kAsked (or kQuit), the thread sets kDone. A read of a block out of the system's
// cache takes some tens of microseconds, so each side looks for the other's step for a while
// before it sleeps.
#include "textio/block_read_ahead.h"

namespace kestra {

namespace {

// The caller's wait is for a read already under way; the thread's, for the caller to get
// through a block.
constexpr int kCallerLooks = 200000;
constexpr int kThreadLooks = 20000;

}  // namespace

BlockReadAhead::~BlockReadAhead() {
  if (!thread_.joinable()) return;
  if (reading_) AwaitStepOtherThan(kAsked, kCallerLooks);
  step_.store(kQuit, std::memory_order_release);
  step_.notify_all();
  thread_.join();
}

BlockReadAhead::Step BlockReadAhead::AwaitStepOtherThan(Step from, int looks) {
  for (int look = 0; look < looks; ++look) {
    const int step = step_.load(std::memory_order_acquire);
    if (step != from) return static_cast<Step>(step);
  }
  step_.wait(from, std::memory_order_acquire);
  return static_cast<Step>(step_.load(std::memory_order_acquire));
}

void BlockReadAhead::Start(char* into, size_t room) {
  into_ = into;
  room_ = room;
  reading_ = true;
  step_.store(kAsked, std::memory_order_release);
  if (!thread_.joinable()) {
    thread_ = platform::StartThreadWithoutStops([this] { Serve(); });
  } else {
    step_.notify_all();
  }
}

int BlockReadAhead::Finish(size_t& got) {
  AwaitStepOtherThan(kAsked, kCallerLooks);
  reading_ = false;
  got = got_;
  return error_;
}

void BlockReadAhead::Serve() {
  for (Step step = kAsked;; step = AwaitStepOtherThan(kDone, kThreadLooks)) {
    if (step == kQuit) return;
    if (step != kAsked) continue;
    size_t got = 0;
    error_ = platform::ReadFile(file_, into_, room_, got);
    got_ = got;
    step_.store(kDone, std::memory_order_release);
    step_.notify_all();
  }
}

}  // namespace kestra
