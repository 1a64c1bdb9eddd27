// Locks with a bounded wait.
#include "textio/file_lock.h"

#include <algorithm>
#include <cerrno>
#include <thread>

namespace kestra {

LockTaken LockFileWithin(platform::FileHandle file, std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  auto pause = std::chrono::microseconds(200);
  for (;;) {
    bool locked = false;
    const int error = platform::TryLockFile(file, locked);
    // A try that reports no error and yet no lock means the file system has none to give, so
    // waiting would not help.
    if (error == 0) return locked ? LockTaken::Held : LockTaken::NoLocks;
    if (error != EWOULDBLOCK && error != EINTR) return LockTaken::NoLocks;
    if (std::chrono::steady_clock::now() >= deadline) return LockTaken::HeldByOther;
    std::this_thread::sleep_for(pause);
    // The pauses run 200, 400, 800, up to 6400 microseconds, then stay at 10000.
    pause = std::min(pause * 2, std::chrono::microseconds(10000));
  }
}

}  // namespace kestra
