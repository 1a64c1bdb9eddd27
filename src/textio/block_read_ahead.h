// Reading a file's next block on a thread of its own while the caller works through the block
// before, so that the copy out of the system's cache overlaps the work. One read is under way at
// a time, into a buffer the caller names and leaves alone until it is finished. Where processors
// are to spare, helper threads work on the companion's blocks beside it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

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
  explicit BlockReadAhead(platform::FileHandle file);
  // Waits for the thread to finish the read and the companion's work it has taken, then ends it.
  // The buffers and companion given to StartRead must outlive this.
  ~BlockReadAhead();
  BlockReadAhead(const BlockReadAhead&) = delete;
  BlockReadAhead& operator=(const BlockReadAhead&) = delete;

  // Starts one read of up to size bytes into bytes. When it reads some and companion is not
  // nullptr, the thread calls companion's Begin for them in slot before the read is finished,
  // and then the helpers call its Help, or the thread itself where there are no helpers. Not
  // while a read is under way.
  void StartRead(char* bytes, size_t size, BlockCompanion* companion, int slot);
  // Waits for the read started; returns its <cerrno> code, or 0 when it read done bytes (0 at
  // the end of the file). The companion's Help may still run on the thread after this returns.
  int Finish(size_t& done);
  // Waits until the thread and the helpers have returned from the companion's Help of every
  // block, and lets no helper start again until the next block is read: after this the caller
  // may read into either buffer or begin a slot itself.
  void AwaitHelpDone();
  // A read was started and is not yet finished.
  bool busy() const { return busy_; }

 private:
  void Serve();
  void HelpOut();
  // Returns, with lock held, once ready() holds: looking for a change for up to looking first
  // (where looking pays), then asleep on changed_.
  template <typename Ready>
  void Await(std::unique_lock<std::mutex>& lock, std::chrono::steady_clock::duration looking,
             Ready ready);
  // Tells the other side that the state changed; with mutex_ held.
  void Post();

  platform::FileHandle file_;
  const int helperCount_;
  bool busy_ = false;  // the caller's own: StartRead called, Finish not yet
  // The hand-over, one read at a time, every field below under mutex_: the caller fills the
  // request and sets asked_; the thread takes it (asked_ false, working_ true), fills the result
  // and sets read_, then clears working_ (once the companion's Help has returned, where it
  // helps).
  std::mutex mutex_;
  std::condition_variable changed_;
  char* bytes_ = nullptr;
  size_t size_ = 0;
  BlockCompanion* companion_ = nullptr;
  int slot_ = 0;
  bool asked_ = false;
  bool working_ = false;
  bool read_ = false;
  bool quit_ = false;
  int error_ = 0;
  size_t done_ = 0;
  // The block the helpers may work on while open_: each takes a generation once. helping_
  // counts the helpers in the companion's Help of each slot; a slot is read into, or begun, only
  // when none is.
  bool open_ = false;
  unsigned generation_ = 0;
  int helpSlot_ = 0;
  BlockCompanion* helpCompanion_ = nullptr;
  int helping_[2] = {0, 0};
  // Counts the changes, for a side that looks for one before it sleeps.
  std::atomic<unsigned> changes_{0};
  std::thread thread_;
  std::vector<std::thread> helpers_;
};

}  // namespace kestra
