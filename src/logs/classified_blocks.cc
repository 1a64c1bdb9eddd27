// Classifying a log's blocks as they are read, in pieces that either thread may take.
#include "logs/classified_blocks.h"

#include <algorithm>

#include "base/busy_wait.h"
#include "textio/field_reader.h"

namespace kestra {

namespace {

constexpr size_t kBlocksPerRead = (kReadBlockSize + kClassifiedBlock - 1) / kClassifiedBlock;
// 64 KiB: a piece takes a few microseconds, so the thread that waits for the other's last one
// does not wait long.
constexpr size_t kPieceBlocks = 1024;

}  // namespace

ClassifiedBlocks::ClassifiedBlocks(ScanPath path) : classify_(LineClassifier(path)) {
  for (Job& job : jobs_) job.masks = std::make_unique<LineMasks[]>(kBlocksPerRead);
}

void ClassifiedBlocks::Begin(int slot, const char* bytes, size_t size) {
  Job& job = jobs_[slot];
  job.bytes = bytes;
  job.blocks = (size + kClassifiedBlock - 1) / kClassifiedBlock;
  job.pieces = (job.blocks + kPieceBlocks - 1) / kPieceBlocks;
  // Relaxed: the other thread sees the job only through the reader's hand-over (a mutex) or on
  // the thread that began it.
  job.nextPiece.store(0, std::memory_order_relaxed);
  job.piecesDone.store(0, std::memory_order_relaxed);
}

void ClassifiedBlocks::Help(int slot) { WorkOn(jobs_[slot]); }

void ClassifiedBlocks::WorkOn(Job& job) {
  for (;;) {
    // Relaxed: the counter only hands each piece number to one thread; it publishes nothing.
    const size_t piece = job.nextPiece.fetch_add(1, std::memory_order_relaxed);
    if (piece >= job.pieces) return;
    const size_t first = piece * kPieceBlocks;
    const size_t start = first * kClassifiedBlock;
    LineCarries carries;
    if (piece > 0) carries = LineCarriesAt(job.bytes, start);
    classify_(job.bytes + start, std::min(kPieceBlocks, job.blocks - first),
              job.masks.get() + first, carries);
    // Release: the piece's masks are written before it counts as done.
    job.piecesDone.fetch_add(1, std::memory_order_release);
  }
}

const LineMasks* ClassifiedBlocks::Complete(int slot) {
  Job& job = jobs_[slot];
  // A block the scan walks again (after a line read by the reader's rules) is done already.
  // Acquire: the masks of the pieces counted are read after they were written.
  if (job.piecesDone.load(std::memory_order_acquire) < job.pieces) {
    WorkOn(job);
    // The other thread's last piece, a few microseconds at most.
    while (job.piecesDone.load(std::memory_order_acquire) < job.pieces) EaseBusyWait();
  }
  return job.masks.get();
}

}  // namespace kestra
