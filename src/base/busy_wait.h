// Busy waits: a thread that looks again and again for another thread's store, and the look a
// thread takes for a change before it sleeps on a condition variable, where processors are to
// spare. Waking a sleeping thread costs the waker a system call and the sleeper a wake-up that,
// on a virtual machine, take longer than a short look.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>

#include "base/platform.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace kestra {

// Tells the processor, between two looks of a busy wait, that the thread only waits.
inline void EaseBusyWait() {
#if defined(__x86_64__)
  _mm_pause();
#endif
}

// The processors this process may run on, read once.
inline int ProcessorsToRunOn() {
  static const int processors = platform::ProcessorsForThisProcess();
  return processors;
}

// Looks, for up to looking, for ready() to hold, where the threads that wait on each other have
// a processor each with some to spare (four or more); elsewhere a looking thread takes the
// others' time and this does not look. changes is a counter that every change moves on, read
// with lock released; lock is held on return. Returns whether ready() holds.
template <typename Ready>
bool LookBeforeSleeping(std::unique_lock<std::mutex>& lock, const std::atomic<unsigned>& changes,
                        std::chrono::steady_clock::duration looking, Ready ready) {
  constexpr int kLooksBetweenClockReads = 256;
  if (ready()) return true;
  if (ProcessorsToRunOn() < 4) return false;
  const auto until = std::chrono::steady_clock::now() + looking;
  do {
    const unsigned seen = changes.load(std::memory_order_relaxed);
    lock.unlock();
    for (int look = 0;
         look < kLooksBetweenClockReads && changes.load(std::memory_order_relaxed) == seen;
         ++look) {
      EaseBusyWait();
    }
    lock.lock();
    if (ready()) return true;
  } while (std::chrono::steady_clock::now() < until);
  return false;
}

}  // namespace kestra
