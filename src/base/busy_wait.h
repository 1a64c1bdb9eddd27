// Easing a busy wait: a thread that looks again and again for another thread's store tells the
// processor so between looks.
#pragma once

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace kestra {

inline void EaseBusyWait() {
#if defined(__x86_64__)
  _mm_pause();
#endif
}

}  // namespace kestra
