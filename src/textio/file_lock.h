// The exclusive lock that overlapping runs take on a file they share (KESTRA.ERR, a report's
// temporary file), so that one run's writing never meets another's.
#pragma once

#include <chrono>

#include "base/platform.h"

namespace kestra {

enum class LockTaken {
  Held,         // held until the file is closed
  HeldByOther,  // another open file held it all along
  NoLocks,      // the file system has no locks (or refused one): the file is used unlocked
};

// Takes the exclusive advisory lock of file, trying again until patience has passed while
// another open file holds it. A stop signal does not end the wait: the wait is bounded and the
// run's last writes are made under it.
LockTaken LockFileWithin(platform::FileHandle file, std::chrono::milliseconds patience);

}  // namespace kestra
