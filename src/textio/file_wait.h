// Waiting on a file that is not on a disk (a pipe, a terminal, a device): in short slices that
// look at the stop flag, so that a stop request ends the wait at once, with the screen told
// first so that it can show the latest state while the run waits.
#pragma once

#include <functional>

#include "base/platform.h"

namespace kestra {

enum class FileWait {
  NextBlock,  // a block of a file is about to be read
  Waiting,    // the file has nothing to give (or no room to take) yet: the run waits for it
};

// Told by the readers and writers of the channels before work that may keep the run a while.
using WaitWatcher = std::function<void(FileWait)>;

// Waits until file, used without waiting (platform::UseWithoutWaiting), can be read (or written
// when forWriting), telling watcher (when it is set) Waiting first. Returns false, at once,
// when a stop signal has arrived, true when the file is ready or reports a failure (which the
// read or write that follows then meets).
bool WaitForFile(platform::FileHandle file, bool forWriting, const WaitWatcher* watcher);

}  // namespace kestra
