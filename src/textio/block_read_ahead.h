// Reading a file's next block on a thread of its own while the caller works through the block
// before, so that the copy out of the system's cache overlaps the work. One read is under way at
// a time, into a buffer the caller names and leaves alone until it is finished.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

#include "base/platform.h"
#include "textio/block_companion.h"

namespace kestra {

class BlockReadAhead {
 public:
  // Whether a read-ahead thread can run beside the caller: the process has more than one
  // processor.
  static bool Pays();

  // Reads from file, which must stay open while this lives. The thread starts with the first
  // read.
  explicit BlockReadAhead(platform::FileHandle file) : file_(file) {}
  // Waits for the read under way, then ends the thread.
  ~BlockReadAhead();
  BlockReadAhead(const BlockReadAhead&) = delete;
  BlockReadAhead& operator=(const BlockReadAhead&) = delete;

  // Starts one read of up to size bytes into bytes. When it reads some and companion is not
  // nullptr, companion's Begin for them in slot comes before the read is finished and its Help
  // after.
  // Not while a read is under way.
  void StartRead(char* bytes, size_t size, BlockCompanion* companion, int slot);
  // Waits for the read started; answers its <cerrno> code, or 0 when it read done bytes (0 at
  // the end of the file).
  int Finish(size_t& done);
  // A read was started and is not yet finished.
  bool busy() const { return busy_; }

 private:
  enum Step : int { kIdle, kAsked, kDone, kQuit };

  void Serve();
  // Waits until step_ is no longer from: looking for a while, then asleep.
  Step AwaitStepOtherThan(Step from, std::chrono::steady_clock::duration looking);
  void SetStep(Step step);

  platform::FileHandle file_;
  bool busy_ = false;
  // The read asked for and its result, handed over by step_.
  char* bytes_ = nullptr;
  size_t size_ = 0;
  BlockCompanion* companion_ = nullptr;
  int slot_ = 0;
  int error_ = 0;
  size_t done_ = 0;
  std::atomic<int> step_{kIdle};
  // Where a side that has looked long enough sleeps until step_ changes.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::atomic<int> sleepers_{0};
  std::thread thread_;
};

}  // namespace kestra
