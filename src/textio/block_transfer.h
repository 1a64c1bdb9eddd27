// Reading or writing a file's blocks on a thread of its own while the caller works on the next
// block, so that the copy between the system's cache and the program's buffer overlaps the
// work: a log's next block is read ahead, a report's last block written behind. One transfer is
// under way at a time, on a buffer the caller names and leaves alone until it is finished.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <thread>

#include "base/platform.h"
#include "textio/block_companion.h"

namespace kestra {

class BlockTransfer {
 public:
  // Whether a transfer thread can run beside the caller: the process has more than one
  // processor.
  static bool Pays();

  // Transfers on file, which must stay open while this lives. The thread starts with the first
  // transfer.
  explicit BlockTransfer(platform::FileHandle file) : file_(file) {}
  // Waits for the transfer under way, then ends the thread.
  ~BlockTransfer();
  BlockTransfer(const BlockTransfer&) = delete;
  BlockTransfer& operator=(const BlockTransfer&) = delete;

  // Starts one read of up to size bytes into bytes. When it reads some and companion is given,
  // companion's Begin for them in slot comes before the read is finished and its Help after.
  // Not while a transfer is under way.
  void StartRead(char* bytes, size_t size, BlockCompanion* companion = nullptr, int slot = 0);
  // Starts writing all size bytes of bytes. Not while a transfer is under way.
  void StartWrite(const char* bytes, size_t size);
  // Waits for the transfer started; answers its <cerrno> code, or 0 when it moved done bytes
  // (a read: 0 at the end of the file; a write: all of them).
  int Finish(size_t& done);
  // A transfer was started and is not yet finished.
  bool busy() const { return busy_; }

 private:
  enum Step : int { kIdle, kAsked, kDone, kQuit };

  void Start(char* bytes, size_t size, bool write, BlockCompanion* companion, int slot);
  void Serve();
  // Waits until step_ is no longer from: looking for a while, then asleep.
  Step AwaitStepOtherThan(Step from, std::chrono::steady_clock::duration looking);

  platform::FileHandle file_;
  bool busy_ = false;
  // The transfer asked for and its result, handed over by step_.
  char* bytes_ = nullptr;
  size_t size_ = 0;
  bool write_ = false;
  BlockCompanion* companion_ = nullptr;
  int slot_ = 0;
  int error_ = 0;
  size_t done_ = 0;
  std::atomic<int> step_{kIdle};
  std::thread thread_;
};

}  // namespace kestra
