// Classifying a log's blocks as they are read, in pieces that either thread may take.
#include "logs/classified_blocks.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "base/busy_wait.h"
#include "logs/call_header.h"
#include "textio/field_reader.h"

namespace kestra {

namespace {

constexpr size_t kBlocksPerRead = (kReadBlockSize + kClassifiedBlock - 1) / kClassifiedBlock;
// 64 KiB: a piece takes a few microseconds, so the thread that waits for the others' last ones
// does not wait long.
constexpr size_t kPieceBlocks = 1024;
// How many blocks back the start of a candidate's line is looked for: farther than any usual
// header, terminator or upload line; a longer line the scan examines itself.
constexpr size_t kStartLookBack = 4;

// Examines the blocks' candidates as the scan would, each line from the byte after the CR before
// it (and its LF): sets the terminators and headers bits, keeps of the uploads bits (lines
// holding an upload mark) those of uploads to record when read in a call, and takes off the
// candidates that are none of these and no upload in an excluded area either, which the scan
// would pass over in either state. Left to the scan, as they are: a candidate whose line starts
// before the blocks or more than kStartLookBack blocks back, one whose line reaches the end of
// the data, and one with a byte for the reader's rules in the blocks from that CR on, where the
// reader may have ended a line elsewhere (a lone LF) and the walk starts after it.
void ExamineCandidates(const char* bytes, size_t size, LineMasks* masks, size_t firstBlock,
                       size_t blocks, const ExcludedAreas& exclusions) {
  for (size_t block = firstBlock; block < firstBlock + blocks; ++block) {
    LineMasks& m = masks[block];
    uint64_t recorded = 0;
    uint64_t passed = 0;
    for (uint64_t left = m.candidates; left != 0; left &= left - 1) {
      const unsigned index = static_cast<unsigned>(std::countr_zero(left));
      const uint64_t bit = uint64_t{1} << index;
      const size_t cr = block * kClassifiedBlock + index;
      if (cr + 1 >= size) break;
      size_t before = block;
      uint64_t earlier = m.ends & (bit - 1);
      while (earlier == 0 && before > firstBlock && block - before < kStartLookBack) {
        earlier = masks[--before].ends;
      }
      if (earlier == 0) continue;
      bool odd = false;
      for (size_t k = before; k <= block; ++k) odd |= masks[k].odd != 0;
      if (odd) continue;
      const size_t previous =
          before * kClassifiedBlock + 63 - static_cast<size_t>(std::countl_zero(earlier));
      const size_t start = previous + 1 + (bytes[previous + 1] == '\n');
      const std::string_view line(bytes + start, cr - start);
      if (IsCallTerminator(line)) {
        m.terminators |= bit;
        continue;
      }
      const LineVerdict verdict = (m.uploads & bit) != 0
                                      ? ExamineActivityLine(line, exclusions).verdict
                                      : LineVerdict::NotAnUpload;
      if (verdict == LineVerdict::Recorded) {
        recorded |= bit;
      } else if (IsCallHeaderInBuffer(line)) {
        m.headers |= bit;
      } else if (verdict == LineVerdict::NotAnUpload) {
        passed |= bit;
      }
    }
    m.uploads = recorded;
    m.candidates &= ~passed;
  }
}

}  // namespace

ClassifiedBlocks::ClassifiedBlocks(ScanPath path, ExclusionTable exclusions)
    : classify_(LineClassifier(path)), exclusionTable_(std::move(exclusions)) {
  for (Job& job : jobs_) job.masks = std::make_unique<LineMasks[]>(kBlocksPerRead);
}

void ClassifiedBlocks::Begin(int slot, const char* bytes, size_t size) {
  Job& job = jobs_[slot];
  job.bytes = bytes;
  job.size = size;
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
    const size_t blocks = std::min(kPieceBlocks, job.blocks - first);
    classify_(job.bytes + start, blocks, job.masks.get() + first, carries);
    ExamineCandidates(job.bytes, job.size, job.masks.get(), first, blocks, exclusions_);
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
