// Classifying and examining a log's blocks, on the reader thread or on the run's thread.
#include "logs/classified_log.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cerrno>
#include <string_view>

#include "base/platform.h"
#include "logs/call_header.h"
#include "logs/candidate_walk.h"

namespace kestra {

namespace {

constexpr size_t kMasksPerBlock = (kReadBlockSize + kClassifiedBlock - 1) / kClassifiedBlock;
// The blocks in the queue: the consumer, asleep on an empty queue, wakes to half of them.
constexpr int kQueueBlocks = 4;
// 16 KiB: each piece is examined right after it is classified, while its bytes and masks are in
// the processor's nearest cache.
constexpr size_t kPieceBlocks = 256;
// No line start known: the first line of the block began before it.
constexpr size_t kNoLineStart = ~size_t{0};

// Examines the candidates of the 64-byte stretches [first, first + count) of bytes (see
// ClassifyBlock); lineStart is where the line that the stretches' first CR ends starts. Returns
// where the line after the stretches' last CR starts.
size_t ExamineCandidates(const char* bytes, size_t size, LineMasks* masks, size_t first,
                         size_t count, size_t lineStart, const ExcludedAreas& exclusions) {
  using walk::After;
  using walk::Highest;
  for (size_t stretch = first; stretch < first + count; ++stretch) {
    LineMasks& m = masks[stretch];
    const size_t at = stretch * kClassifiedBlock;
    uint64_t kept = 0;
    uint64_t terminators = 0;
    uint64_t uploads = 0;
    uint64_t excluded = 0;
    uint64_t headers = 0;
    for (uint64_t left = m.candidates; left != 0; left &= left - 1) {
      const uint64_t bit = walk::Lowest(left);
      const size_t cr = at + static_cast<size_t>(std::countr_zero(left));
      const uint64_t earlier = m.ends & (bit - 1);
      const size_t start = earlier != 0 ? After(bytes, at + Highest(earlier)) : lineStart;
      if (start == kNoLineStart || cr + 1 >= size || cr - start > kMaxValueLength) {
        kept |= bit;  // no kind: the walk stops before it
        continue;
      }
      const std::string_view line(bytes + start, cr - start);
      if (IsCallTerminator(line)) {
        terminators |= bit;
        kept |= bit;
        continue;
      }
      // An upload line begins with spaces, so it is never a CallHeader.
      const LineVerdict verdict = (m.uploads & bit) != 0
                                      ? ExamineActivityLine(line, exclusions).verdict
                                      : LineVerdict::NotAnUpload;
      if (verdict == LineVerdict::Recorded) {
        uploads |= bit;
      } else if (verdict == LineVerdict::AreaExcluded) {
        excluded |= bit;
      } else if (IsCallHeaderInBuffer(line)) {
        headers |= bit;
      } else {
        continue;  // nothing in either state: a line the walk passes over
      }
      kept |= bit;
    }
    m.candidates = kept;
    m.uploads = uploads;
    m.terminators = terminators;
    m.excluded = excluded;
    m.headers = headers;
    if (m.ends != 0) lineStart = After(bytes, at + Highest(m.ends));
  }
  return lineStart;
}

}  // namespace

void ClassifyBlock(LineClassifyFunction classify, const ExcludedAreas& exclusions,
                   const char* bytes, size_t size, bool startsLine, LineMasks* masks) {
  const size_t stretches = (size + kClassifiedBlock - 1) / kClassifiedBlock;
  size_t lineStart = startsLine ? 0 : kNoLineStart;
  for (size_t first = 0; first < stretches; first += kPieceBlocks) {
    const size_t count = std::min(kPieceBlocks, stretches - first);
    const size_t start = first * kClassifiedBlock;
    classify(bytes + start, count, masks + first,
             first > 0 ? LineCarriesAt(bytes, start) : LineCarries{});
    lineStart = ExamineCandidates(bytes, size, masks, first, count, lineStart, exclusions);
  }
}

ClassifiedLog::ClassifiedLog(FieldReader& log, LineClassifyFunction classify,
                             const ExcludedAreas& exclusions)
    : log_(log), classify_(classify), exclusions_(exclusions) {
  assert(log.blocksHeld() == 0 && "a log that has read nothing");
  const platform::FileHandle file = log.FileToReadAhead();
  platform::FileInfo info;
  if (file == platform::kNoFile || platform::ProcessorsForThisProcess() < 2 ||
      platform::FileInfoOf(file, info) != 0 || info.size <= kReadBlockSize) {
    return;
  }
  queue_ = std::make_unique<BlockQueue>(kQueueBlocks, kReadBlockSize, kBufferedLookBehind,
                                        kBufferedLookAhead);
  queueMasks_ = std::make_unique<LineMasks[]>(kMasksPerBlock * kQueueBlocks);
  log.TakeBlocksFrom(*queue_);
  reader_ = platform::StartThreadWithoutStops([this, file] { ReadAhead(file); });
}

ClassifiedLog::~ClassifiedLog() {
  if (queue_ == nullptr) return;
  queue_->Stop();
  reader_.join();
  log_.StopTakingBlocks();
}

void ClassifiedLog::ReadAhead(platform::FileHandle file) {
  // The log has read nothing: the first block starts the file, and its first line.
  bool startsLine = true;
  for (;;) {
    const int index = queue_->AwaitEmpty();
    if (index < 0) return;
    char* const bytes = queue_->BytesOf(index);
    size_t got = 0;
    int error = 0;
    // Stop requests never reach this thread, so an interrupted read is only tried again.
    do {
      error = platform::ReadFile(file, bytes, kReadBlockSize, got);
    } while (error == EINTR);
    if (error != 0) got = 0;
    if (got > 0) {
      ClassifyBlock(classify_, exclusions_, bytes, got, startsLine,
                    queueMasks_.get() + kMasksPerBlock * static_cast<size_t>(index));
    }
    startsLine = false;
    queue_->Hand(index, got, error);
    if (got == 0) return;
  }
}

ClassifiedLog::View ClassifiedLog::Held() {
  const FieldReader::HeldBlock held = log_.BufferedBlock();
  if (held.empty()) return {};
  if (held.queueIndex >= 0) {
    return View{held.bytes, held.from, held.end,
                queueMasks_.get() + kMasksPerBlock * static_cast<size_t>(held.queueIndex)};
  }
  if (held.number != ownMasksOf_) {
    if (ownMasks_ == nullptr) ownMasks_ = std::make_unique<LineMasks[]>(kMasksPerBlock);
    // The log's first block starts its first line.
    ClassifyBlock(classify_, exclusions_, held.bytes, held.end, held.number == 1,
                  ownMasks_.get());
    ownMasksOf_ = held.number;
  }
  return View{held.bytes, held.from, held.end, ownMasks_.get()};
}

}  // namespace kestra
