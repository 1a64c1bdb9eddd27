// The line masks of a log's blocks, worked out in pieces as each block is read: the helpers of
// the reader's read-ahead thread (or the thread itself, where it has none) work through the block
// just read ahead while the scan walks the block before, and the scan does the pieces that are
// left when it takes the block. One set of masks per buffer of the reader. A piece's candidates
// are examined with it (LineMasks::uploads, terminators and headers), so that the scan's thread
// finds most of them done.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

#include "logs/line_classifier.h"
#include "logs/upload_line.h"
#include "textio/block_companion.h"

namespace kestra {

class ClassifiedBlocks final : public BlockCompanionOf<LineMasks> {
 public:
  // Classifies with the classifier of path (not Line), which the processor must run, and
  // examines the candidates with exclusions, held here: the read-ahead thread and its helpers
  // may still work on a block after the scan that made this has ended.
  ClassifiedBlocks(ScanPath path, ExclusionTable exclusions);

  void Begin(int slot, const char* bytes, size_t size) override;
  void Help(int slot) override;

  // The masks of the block in the reader's buffer slot, from its first byte, once every piece
  // is done (the pieces not yet taken are done here).
  const LineMasks* Complete(int slot) override;

 private:
  // The classifying of one buffer's block, a piece at a time: each piece is taken by one thread.
  struct Job {
    const char* bytes = nullptr;
    size_t size = 0;
    size_t blocks = 0;
    size_t pieces = 0;
    std::unique_ptr<LineMasks[]> masks;
    std::atomic<size_t> nextPiece{0};
    std::atomic<size_t> piecesDone{0};
  };

  void WorkOn(Job& job);

  LineClassifyFunction classify_;
  const ExclusionTable exclusionTable_;
  const ExcludedAreas exclusions_{exclusionTable_};
  Job jobs_[2];
};

}  // namespace kestra
