// The line events of an activity log's blocks, for the candidate walk: each block read is
// classified 64 bytes at a time and its candidates examined, once, before the scan walks it.
// Where the process has more than one processor, this is the first of the scan's two stages: a
// reader thread (the producer) reads each block into a bounded queue (textio/block_queue.h) and
// examines it there, while the run's thread (the consumer) walks the events of the blocks before
// it. A block read while fewer than half the queue's blocks wait for the run's thread is handed
// on unexamined, and the run's thread examines it: so the examination goes to whichever thread
// has time, and its events are the same on either. Elsewhere each block is examined on the run's
// thread as the walk reaches it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>

#include "logs/line_classifier.h"
#include "logs/line_events.h"
#include "logs/upload_line.h"
#include "textio/block_queue.h"
#include "textio/field_reader.h"

namespace kestra {

// Classifies the block bytes[0, size) with classify, a piece at a time into scratch
// (kExaminedPiece masks), and writes its events to events (kEventsPerBlock of them); returns
// their count. Each line whose start is in the block (after a CR, and its LF, or at the first
// byte when startsLine) and that may matter is examined whole: it gives an event of its kind when
// it is a CallHeader, a CallTerminator, an upload to record or an upload to an excluded area, and
// none when it is nothing in either state. A line holding a NUL, a Ctrl-Z or an LF not after a
// CR, a line longer than kLongestWalkedLine, and a line that may matter whose start is not in
// the block give a Stop; the last event is an End before the line that the block's last byte
// ends or cuts. Reads kBufferedLookBehind bytes before the block and kBufferedLookAhead after.
using BlockExamineFunction = size_t (*)(LineClassifyFunction classify,
                                        const ExcludedAreas& exclusions, const char* bytes,
                                        size_t size, bool startsLine, LineMasks* scratch,
                                        LineEvent* events);
size_t ExamineBlockPlainly(LineClassifyFunction classify, const ExcludedAreas& exclusions,
                           const char* bytes, size_t size, bool startsLine, LineMasks* scratch,
                           LineEvent* events);
#if defined(__x86_64__)
// For the vector paths' processors, which have the bit instructions (popcnt, bmi).
size_t ExamineBlockWithBitInstructions(LineClassifyFunction classify,
                                       const ExcludedAreas& exclusions, const char* bytes,
                                       size_t size, bool startsLine, LineMasks* scratch,
                                       LineEvent* events);
#endif

// The 64-byte stretches classified at a time: 16 KiB, whose masks stay in the nearest cache
// while they are examined.
inline constexpr size_t kExaminedPiece = 256;
// The size of the cache line that processors move between them.
inline constexpr size_t kCacheLine = 64;
// The longest line the walk takes; a longer one is read by the reader's rules, which fail it
// beyond kMaxValueLength.
inline constexpr size_t kLongestWalkedLine = kMaxValueLength - 128;

class ClassifiedLog {
 public:
  // For log, which may hold the block it read first (its own, examined on the caller's thread);
  // classify and exclusions must outlive this. The reader thread starts here where it pays: a
  // file on disk of more than one block, and more than one processor.
  ClassifiedLog(FieldReader& log, LineClassifyFunction classify, BlockExamineFunction examine,
                const ExcludedAreas& exclusions);
  // Stops the reader thread, which may be asleep on a full queue, and waits for it; the log then
  // reads by itself.
  ~ClassifiedLog();
  ClassifiedLog(const ClassifiedLog&) = delete;
  ClassifiedLog& operator=(const ClassifiedLog&) = delete;

  // The log's buffered bytes, [from, end) of bytes, with the events of their block and the CRs of
  // the block before from; empty once the data has ended.
  struct View {
    const char* bytes = nullptr;
    size_t from = 0;
    size_t end = 0;
    const LineEvent* events = nullptr;
    size_t eventCount = 0;
    uint64_t linesBefore = 0;
    bool empty() const { return from == end; }
  };
  View Held();
  // The walk of the view Held returned took bytes bytes, and the CRs of the block before where
  // it stopped are linesBefore.
  void Walked(size_t bytes, uint64_t linesBefore) {
    place_ += bytes;
    linesBefore_ = linesBefore;
  }

 private:
  // The reader thread: reads file into the queue's blocks up to its end or a failed read;
  // fromStart when the log had read nothing before it.
  void ReadAhead(platform::FileHandle file, bool fromStart);

  FieldReader& log_;
  const LineClassifyFunction classify_;
  const BlockExamineFunction examine_;
  std::unique_ptr<BlockQueue> queue_;
  // By queue index: a block's events after another's, their counts (kNotExamined for a block
  // handed on unexamined) and whether the block starts a line.
  std::unique_ptr<LineEvent[]> queueEvents_;
  std::unique_ptr<size_t[]> queueEventCounts_;
  std::unique_ptr<bool[]> queueStartsLine_;
  std::unique_ptr<LineMasks[]> readerScratch_;
  // The block the log read itself.
  std::unique_ptr<LineEvent[]> ownEvents_;
  std::unique_ptr<LineMasks[]> ownScratch_;
  size_t ownEventCount_ = 0;
  uint64_t ownEventsOf_ = 0;  // that block's number
  // In the block held (its number), a place and the CRs before it, which the walk moves on.
  uint64_t block_ = 0;
  size_t place_ = 0;
  uint64_t linesBefore_ = 0;
  std::thread reader_;
  // A copy of the exclusions on cache lines of their own (the last, so that nothing follows on
  // them), read for every upload line examined: beside the scanner's fields, which the run's
  // thread writes for every call, each write would cost the reader thread its next read.
  alignas(kCacheLine) const ExcludedAreas exclusions_;
};

}  // namespace kestra
