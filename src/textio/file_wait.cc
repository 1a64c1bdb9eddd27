// Stop-aware waits on slow files.
#include "textio/file_wait.h"

#include <cerrno>

#include "base/stop_signal.h"

namespace kestra {

namespace {

// A stop that comes between the look at the flag and the wait is seen after one slice at most.
constexpr int kSliceMilliseconds = 100;

}  // namespace

bool WaitForFile(platform::FileHandle file, bool forWriting, const WaitWatcher* watcher) {
  if (watcher != nullptr && *watcher) (*watcher)(FileWait::Waiting);
  for (;;) {
    if (stopSignal != 0) return false;
    bool ready = false;
    const int error = platform::WaitUntilReady(file, forWriting, kSliceMilliseconds, ready);
    if (ready || (error != 0 && error != EINTR)) return true;
  }
}

}  // namespace kestra
