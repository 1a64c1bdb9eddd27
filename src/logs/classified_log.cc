// Examining a log's blocks, on the reader thread or on the run's thread.
#include "logs/classified_log.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cerrno>
#include <string_view>

#include "base/platform.h"
#include "logs/call_header.h"

namespace kestra {

namespace {

constexpr size_t kStretchesPerBlock = (kReadBlockSize + kClassifiedBlock - 1) / kClassifiedBlock;
// The blocks in the queue: the consumer, asleep on an empty queue, wakes to half of them.
constexpr int kQueueBlocks = 4;
constexpr size_t kNoStart = ~size_t{0};   // a line start that is not in the block
constexpr size_t kNoLine = kNoStart - 1;  // no line at all
// The event count of a block handed on unexamined.
constexpr size_t kNotExamined = ~size_t{0};

// Bits 0 to bit - 1 (bit from 0 to 63).
inline uint64_t Below(size_t bit) { return (uint64_t{1} << bit) - 1; }
inline size_t Highest(uint64_t mask) { return 63 - static_cast<size_t>(std::countl_zero(mask)); }
// The first byte of the line after the one whose CR is at offset cr.
inline size_t After(const char* bytes, size_t cr) { return cr + 1 + (bytes[cr + 1] == '\n'); }

// What a whole line that may matter is in either state of the scan, and for an upload where its
// AreaTag is; false when it is nothing.
[[gnu::always_inline]] inline bool KindOf(std::string_view line, bool marked,
                                          const ExcludedAreas& exclusions, LineEventKind& kind,
                                          AreaTagPlace& areaTag) {
  if (IsCallTerminator(line)) {
    kind = LineEventKind::Terminator;
    return true;
  }
  // An upload line begins with spaces, so it is never a CallHeader.
  const LineExamined examined = marked ? ExamineActivityLine(line, exclusions) : LineExamined{};
  const LineVerdict verdict = examined.verdict;
  areaTag = examined.areaTag;
  if (verdict == LineVerdict::Recorded) {
    kind = LineEventKind::Upload;
  } else if (verdict == LineVerdict::AreaExcluded) {
    kind = LineEventKind::ExcludedUpload;
  } else if (IsCallHeaderInBuffer(line)) {
    kind = LineEventKind::Header;
  } else {
    return false;
  }
  return true;
}

[[gnu::always_inline]] inline size_t ExamineBlockBody(LineClassifyFunction classify,
                                                      const ExcludedAreas& exclusions,
                                                      const char* bytes, size_t size,
                                                      bool startsLine, LineMasks* scratch,
                                                      LineEvent* events) {
  if (size == 0) return 0;
  const size_t stretches = (size + kClassifiedBlock - 1) / kClassifiedBlock;
  // A line the walk takes ends with a CR before the last byte: the byte after the CR is in view.
  const size_t last = size - 1;
  size_t lineStart = startsLine ? 0 : kNoStart;  // of the line the next CR ends
  size_t stoppedStart = kNoLine;                 // of the last line given a Stop
  uint64_t lines = 0;                            // the CRs before the stretch
  size_t endStart = lineStart;                   // after the last CR before the last byte
  uint64_t endLines = 0;
  size_t count = 0;
  // A walk may start anywhere in a first line whose start is not in the block (after an LF that
  // the reader took with the CR before the block): its events are placed at its CR.
  const size_t firstCr =
      startsLine ? 0 : static_cast<size_t>(std::find(bytes, bytes + size, '\r') - bytes);
  // Adds an event; when only the End has room left, adds an End before the line instead and
  // returns false.
  const auto add = [&](LineEventKind kind, size_t start, size_t at, uint64_t before,
                       AreaTagPlace areaTag = {}) {
    const uint32_t first = start == kNoStart ? kStartNotInBlock : static_cast<uint32_t>(start);
    if (start == kNoStart) at = firstCr;
    if (count + 1 == kEventsPerBlock) {
      events[count++] = LineEvent{first, static_cast<uint32_t>(start == kNoStart ? firstCr : start),
                                  static_cast<uint32_t>(before), LineEventKind::End, {}};
      return false;
    }
    events[count++] =
        LineEvent{first, static_cast<uint32_t>(at), static_cast<uint32_t>(before), kind, areaTag};
    return true;
  };
  LineCarries carries;
  for (size_t first = 0; first < stretches; first += kExaminedPiece) {
    const size_t pieceStretches = std::min(kExaminedPiece, stretches - first);
    carries = classify(bytes + first * kClassifiedBlock, pieceStretches, scratch, carries);
    for (size_t k = 0; k < pieceStretches; ++k) {
      const LineMasks& m = scratch[k];
      const size_t at = (first + k) * kClassifiedBlock;
      const uint64_t inBlock = size - at >= kClassifiedBlock ? ~uint64_t{0} : Below(size - at);
      const uint64_t beforeLast = last - at >= kClassifiedBlock ? ~uint64_t{0} : Below(last - at);
      const uint64_t ends = m.ends & inBlock;
      for (uint64_t left = (m.candidates & beforeLast) | (m.odd & inBlock); left != 0;
           left &= left - 1) {
        const uint64_t bit = left & (~left + 1);
        const size_t place = at + static_cast<size_t>(std::countr_zero(left));
        const uint64_t earlier = ends & (bit - 1);
        const size_t start = earlier != 0 ? After(bytes, at + Highest(earlier)) : lineStart;
        if (start == stoppedStart) continue;  // the line is left to the reader's rules
        const uint64_t before = lines + static_cast<uint64_t>(std::popcount(earlier));
        if ((m.odd & bit) != 0 || start == kNoStart || place - start > kLongestWalkedLine) {
          if (!add(LineEventKind::Stop, start, place, before)) return count;
          stoppedStart = start;
          continue;
        }
        LineEventKind kind;
        AreaTagPlace areaTag;
        if (!KindOf(std::string_view(bytes + start, place - start), (m.uploads & bit) != 0,
                    exclusions, kind, areaTag)) {
          continue;
        }
        if (!add(kind, start, place, before, areaTag)) return count;
      }
      if (ends != 0) {
        const uint64_t walkable = ends & beforeLast;
        if (walkable != 0) {
          endStart = After(bytes, at + Highest(walkable));
          endLines = lines + static_cast<uint64_t>(std::popcount(walkable));
        }
        lines += static_cast<uint64_t>(std::popcount(ends));
        lineStart = After(bytes, at + Highest(ends));
      } else if (lineStart != stoppedStart &&
                 at + kClassifiedBlock - (lineStart == kNoStart ? 0 : lineStart) >
                     kLongestWalkedLine) {
        // A line this long ending in a later stretch is given its Stop here, before that
        // stretch: a line up to kClassifiedBlock longer than kLongestWalkedLine may be walked.
        if (!add(LineEventKind::Stop, lineStart, at, lines)) return count;
        stoppedStart = lineStart;
      }
    }
  }
  // The events of the line that the last byte ends or cuts go: the walk ends before it.
  if (endStart == kNoStart) {
    count = 0;
  } else {
    while (count > 0 && events[count - 1].at >= endStart) --count;
  }
  const uint32_t end = endStart == kNoStart ? kStartNotInBlock : static_cast<uint32_t>(endStart);
  events[count++] = LineEvent{end, endStart == kNoStart ? 0 : end, static_cast<uint32_t>(endLines),
                              LineEventKind::End, {}};
  return count;
}

}  // namespace

size_t ExamineBlockPlainly(LineClassifyFunction classify, const ExcludedAreas& exclusions,
                           const char* bytes, size_t size, bool startsLine, LineMasks* scratch,
                           LineEvent* events) {
  return ExamineBlockBody(classify, exclusions, bytes, size, startsLine, scratch, events);
}

#if defined(__x86_64__)
[[gnu::target("popcnt,bmi")]] size_t ExamineBlockWithBitInstructions(
    LineClassifyFunction classify, const ExcludedAreas& exclusions, const char* bytes, size_t size,
    bool startsLine, LineMasks* scratch, LineEvent* events) {
  return ExamineBlockBody(classify, exclusions, bytes, size, startsLine, scratch, events);
}
#endif

ClassifiedLog::ClassifiedLog(FieldReader& log, LineClassifyFunction classify,
                             BlockExamineFunction examine, const ExcludedAreas& exclusions)
    : log_(log), classify_(classify), examine_(examine), exclusions_(exclusions) {
  const platform::FileHandle file = log.FileToReadAhead();
  platform::FileInfo info;
  if (file == platform::kNoFile || platform::ProcessorsForThisProcess() < 2 ||
      platform::FileInfoOf(file, info) != 0 || info.size <= kReadBlockSize) {
    return;
  }
  queue_ = std::make_unique<BlockQueue>(kQueueBlocks, kReadBlockSize, kBufferedLookBehind,
                                        kBufferedLookAhead);
  queueEvents_ = std::make_unique<LineEvent[]>(kEventsPerBlock * kQueueBlocks);
  queueEventCounts_ = std::make_unique<size_t[]>(kQueueBlocks);
  queueStartsLine_ = std::make_unique<bool[]>(kQueueBlocks);
  ownScratch_ = std::make_unique<LineMasks[]>(kExaminedPiece);
  readerScratch_ = std::make_unique<LineMasks[]>(kExaminedPiece);
  log.TakeBlocksFrom(*queue_);
  // The blocks the log has read are its own; the reader thread reads on from there.
  const bool fromStart = log.blocksHeld() == 0;
  reader_ =
      platform::StartThreadWithoutStops([this, file, fromStart] { ReadAhead(file, fromStart); });
}

ClassifiedLog::~ClassifiedLog() {
  if (queue_ == nullptr) return;
  queue_->Stop();
  reader_.join();
  log_.StopTakingBlocks();
}

void ClassifiedLog::ReadAhead(platform::FileHandle file, bool fromStart) {
  // Where the log has read nothing, the first block starts the file, and its first line.
  bool startsLine = fromStart;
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
    const auto at = static_cast<size_t>(index);
    queueStartsLine_[at] = startsLine;
    startsLine = false;
    // The run's thread, with less than half the queue waiting for it, examines the block itself.
    queueEventCounts_[at] =
        got == 0 || queue_->FilledCount() * 2 < kQueueBlocks
            ? kNotExamined
            : examine_(classify_, exclusions_, bytes, got, queueStartsLine_[at],
                       readerScratch_.get(), queueEvents_.get() + kEventsPerBlock * at);
    queue_->Hand(index, got, error);
    if (got == 0) return;
  }
}

ClassifiedLog::View ClassifiedLog::Held() {
  const FieldReader::HeldBlock held = log_.BufferedBlock();
  if (held.empty()) return {};
  View view{held.bytes, held.from, held.end, nullptr, 0, 0};
  if (held.queueIndex >= 0) {
    const auto at = static_cast<size_t>(held.queueIndex);
    view.events = queueEvents_.get() + kEventsPerBlock * at;
    if (queueEventCounts_[at] == kNotExamined) {
      queueEventCounts_[at] =
          examine_(classify_, exclusions_, held.bytes, held.end, queueStartsLine_[at],
                   ownScratch_.get(), queueEvents_.get() + kEventsPerBlock * at);
    }
    view.eventCount = queueEventCounts_[at];
  } else {
    if (held.number != ownEventsOf_) {
      if (ownEvents_ == nullptr) ownEvents_ = std::make_unique<LineEvent[]>(kEventsPerBlock);
      if (ownScratch_ == nullptr) ownScratch_ = std::make_unique<LineMasks[]>(kExaminedPiece);
      // The log's first block starts its first line.
      ownEventCount_ = examine_(classify_, exclusions_, held.bytes, held.end, held.number == 1,
                                ownScratch_.get(), ownEvents_.get());
      ownEventsOf_ = held.number;
    }
    view.events = ownEvents_.get();
    view.eventCount = ownEventCount_;
  }
  if (held.number != block_) {
    block_ = held.number;
    place_ = 0;
    linesBefore_ = 0;
  }
  assert(held.from >= place_ && "the reader moves on");
  linesBefore_ +=
      static_cast<uint64_t>(std::count(held.bytes + place_, held.bytes + held.from, '\r'));
  place_ = held.from;
  view.linesBefore = linesBefore_;
  return view;
}

}  // namespace kestra
