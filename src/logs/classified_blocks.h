// The line masks of a log's blocks, worked out in pieces as each block is read: the reader's
// read-ahead thread works through the block it has just read ahead while the scan walks the block
// before, and the scan does the pieces that are left when it takes the block. One set of masks
// per buffer of the reader.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

#include "logs/line_classifier.h"
#include "textio/block_companion.h"

namespace kestra {

class ClassifiedBlocks final : public BlockCompanionOf<LineMasks> {
 public:
  // Classifies with the classifier of path (not Line), which the processor must run.
  explicit ClassifiedBlocks(ScanPath path);

  void Begin(int slot, const char* bytes, size_t size) override;
  void Help(int slot) override;

  // The masks of the block in the reader's buffer slot, from its first byte, once every piece
  // is done (the pieces not yet taken are done here).
  const LineMasks* Complete(int slot) override;

 private:
  // The classifying of one buffer's block, a piece at a time: each piece is taken by one thread.
  struct Job {
    const char* bytes = nullptr;
    size_t blocks = 0;
    size_t pieces = 0;
    std::unique_ptr<LineMasks[]> masks;
    std::atomic<size_t> nextPiece{0};
    std::atomic<size_t> piecesDone{0};
  };

  void WorkOn(Job& job);

  LineClassifyFunction classify_;
  Job jobs_[2];
};

}  // namespace kestra
