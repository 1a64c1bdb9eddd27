// The masks of an activity log's blocks, for the candidate walk: each block read is classified 64
// bytes at a time and its candidates examined, once, before the scan walks it. Where the process
// has more than one processor, this is the first of the scan's two stages: a reader thread (the
// producer) reads each block into a bounded queue (textio/block_queue.h), classifies and examines
// it there, while the run's thread (the consumer) walks the blocks before it; elsewhere each block
// is classified and examined on the run's thread as the walk reaches it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>

#include "logs/line_classifier.h"
#include "logs/upload_line.h"
#include "textio/block_queue.h"
#include "textio/field_reader.h"

namespace kestra {

// Classifies the block bytes[0, size) into masks[0, (size + 63) / 64) with classify, then
// examines each candidate whose whole line is in the block, from the byte after the CR (and LF)
// before it, or from the block's first byte when startsLine: keeps as candidates the lines that
// are a CallHeader, a CallTerminator, an upload to record or an upload to an excluded area, each
// with its kind set, and leaves with no kind the candidates it cannot examine: the first line of
// a block that does not start one, a line ended by the block's last byte, and one longer than
// kMaxValueLength. Reads kBufferedLookBehind bytes before the block and kBufferedLookAhead after.
void ClassifyBlock(LineClassifyFunction classify, const ExcludedAreas& exclusions,
                   const char* bytes, size_t size, bool startsLine, LineMasks* masks);

class ClassifiedLog {
 public:
  // For log, which must have read nothing yet; classify and exclusions must outlive this. The
  // reader thread starts here where it pays: a file on disk of more than one block, and more
  // than one processor.
  ClassifiedLog(FieldReader& log, LineClassifyFunction classify, const ExcludedAreas& exclusions);
  // Stops the reader thread, which may be asleep on a full queue, and waits for it; the log then
  // reads by itself.
  ~ClassifiedLog();
  ClassifiedLog(const ClassifiedLog&) = delete;
  ClassifiedLog& operator=(const ClassifiedLog&) = delete;

  // The log's buffered bytes, [from, end) of bytes, with the masks of their block from its first
  // byte; empty once the data has ended.
  struct View {
    const char* bytes = nullptr;
    size_t from = 0;
    size_t end = 0;
    const LineMasks* masks = nullptr;
    bool empty() const { return from == end; }
  };
  View Held();

 private:
  // The reader thread: reads file into the queue's blocks up to its end or a failed read.
  void ReadAhead(platform::FileHandle file);

  FieldReader& log_;
  const LineClassifyFunction classify_;
  const ExcludedAreas& exclusions_;
  std::unique_ptr<BlockQueue> queue_;
  std::unique_ptr<LineMasks[]> queueMasks_;  // a block's masks after another's, by queue index
  std::unique_ptr<LineMasks[]> ownMasks_;    // those of the block the log read itself
  uint64_t ownMasksOf_ = 0;                  // that block's number
  std::thread reader_;
};

}  // namespace kestra
