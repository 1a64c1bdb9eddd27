// Reading a file's next block on a thread of its own while the caller works through the block
// before, so that the copy out of the system's cache and the work on the bytes overlap. One read
// is in flight at a time, into a buffer the caller names and leaves alone until it is finished.
#pragma once

#include <atomic>
#include <cstddef>
#include <thread>

#include "base/platform.h"

namespace kestra {

class BlockReadAhead {
 public:
  // Reads from file, which must stay open while this lives. The thread starts with the first
  // read.
  explicit BlockReadAhead(platform::FileHandle file) : file_(file) {}
  // Waits for the read in flight, then ends the thread.
  ~BlockReadAhead();
  BlockReadAhead(const BlockReadAhead&) = delete;
  BlockReadAhead& operator=(const BlockReadAhead&) = delete;

  // Starts reading up to room bytes into into. Not while a read is in flight.
  void Start(char* into, size_t room);
  // Waits for the read Start began; answers its <cerrno> code, or 0 when it read got bytes
  // (0 at the end of the file).
  int Finish(size_t& got);
  // A read was started and is not yet finished.
  bool reading() const { return reading_; }

 private:
  enum Step : int { kIdle, kAsked, kDone, kQuit };

  void Serve();
  // Waits until step_ is no longer from: looks times looking, then asleep.
  Step AwaitStepOtherThan(Step from, int looks);

  platform::FileHandle file_;
  bool reading_ = false;
  // The read asked for and its result, handed over by step_.
  char* into_ = nullptr;
  size_t room_ = 0;
  int error_ = 0;
  size_t got_ = 0;
  std::atomic<int> step_{kIdle};
  std::thread thread_;
};

}  // namespace kestra
