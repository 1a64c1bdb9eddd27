// The walk over the classifier's masks. Per block: the line ends in view, cut at the first byte
// that needs the byte rules; the candidates of the current state among them; the lines between
// counted with a popcount.
#include "logs/candidate_walk.h"

#include <algorithm>
#include <bit>

#include "textio/field_reader.h"

namespace kestra {

namespace {

constexpr size_t kChunkBlocks = 64;  // classified at a time, once the walk is under way
// A stretch of this many blocks without a line end may belong to a line longer than a read
// allows: the walk stops before it.
constexpr unsigned kLongLineBlocks = (kMaxValueLength - kClassifiedBlock) / kClassifiedBlock - 10;
static_assert(kLongLineBlocks * kClassifiedBlock < kMaxValueLength);

constexpr uint64_t Below(unsigned bit) { return bit >= 64 ? ~uint64_t{0} : (uint64_t{1} << bit) - 1; }

// The lowest set bit of mask alone.
constexpr uint64_t Lowest(uint64_t mask) { return mask & (~mask + 1); }

int Highest(uint64_t mask) { return 63 - std::countl_zero(mask); }

}  // namespace

size_t WalkCandidateLines(const char* data, size_t size, bool& inCall, CandidateVisitor& visitor,
                          ClassifyFunction classify) {
  if (size < 2) return 0;
  // A line end is a CR before last: the byte after it must be in view.
  const size_t last = size - 1;
  BlockMasks masks[kChunkBlocks];
  size_t lineStart = 0;  // the first byte of the line the walk is in
  uint64_t seekingLines = 0;
  uint64_t callLines = 0;
  uint64_t crBefore = 0;    // bit 0: the byte before the block is a CR
  bool uploadOpen = false;  // the line the walk is in holds an upload mark
  unsigned blocksWithoutEnd = 0;
  // Small chunks first, so that a walk that stops early has classified little.
  size_t chunkBlocks = 2;
  bool stopped = false;
  bool state = inCall;
  const auto pass = [&] {
    if ((seekingLines | callLines) != 0) {
      visitor.Pass(seekingLines, callLines);
      seekingLines = callLines = 0;
    }
  };
  // The first byte of the line after the one whose CR is at offset cr.
  const auto after = [data](size_t cr) { return cr + 1 + (data[cr + 1] == '\n'); };

  for (size_t at = 0; at < last && !stopped;) {
    const size_t blocks = std::min(chunkBlocks, (last - at + kClassifiedBlock - 1) / kClassifiedBlock);
    classify(data + at, blocks, masks);
    chunkBlocks = std::min(chunkBlocks * 2, kChunkBlocks);
    for (size_t b = 0; b < blocks; ++b, at += kClassifiedBlock) {
      const BlockMasks& m = masks[b];
      uint64_t ends = m.ends & Below(static_cast<unsigned>(std::min<size_t>(last - at, 64)));
      // NULs, Ctrl-Zs and the LFs that do not follow a CR.
      const uint64_t odd = m.stops | (m.feeds & ~(m.ends << 1 | crBefore));
      crBefore = m.ends >> 63;
      if (odd != 0) {
        ends &= Below(static_cast<unsigned>(std::countr_zero(odd)));
        stopped = true;
      }
      if (ends == 0) {
        uploadOpen = uploadOpen || m.uploads != 0;
        if (!stopped && m.ends == 0 && ++blocksWithoutEnd >= kLongLineBlocks) stopped = true;
        if (stopped) break;
        continue;
      }
      blocksWithoutEnd = 0;

      // Each upload mark to the end of its line.
      uint64_t uploadEnds = uploadOpen ? Lowest(ends) : 0;
      for (uint64_t marks = m.uploads; marks != 0; marks &= marks - 1) {
        uploadEnds |= Lowest(ends & ~Below(static_cast<unsigned>(std::countr_zero(marks))));
      }
      const int lastEnd = Highest(ends);
      uploadOpen = (m.uploads & ~Below(static_cast<unsigned>(lastEnd) + 1)) != 0;

      uint64_t left = ends;
      for (;;) {
        const uint64_t candidates = left & (state ? (m.terminators | uploadEnds) : m.headers);
        if (candidates == 0) {
          (state ? callLines : seekingLines) += static_cast<uint64_t>(std::popcount(left));
          break;
        }
        const uint64_t candidate = Lowest(candidates);
        (state ? callLines : seekingLines) +=
            static_cast<uint64_t>(std::popcount(left & (candidate - 1)));
        const uint64_t earlier = ends & (candidate - 1);
        const size_t start = earlier != 0 ? after(at + static_cast<size_t>(Highest(earlier)))
                                          : lineStart;
        const size_t cr = at + static_cast<size_t>(std::countr_zero(candidate));
        if (cr - start > kMaxValueLength) {
          pass();
          inCall = state;
          return start;
        }
        pass();
        // The state is handed back first: Examine may throw.
        inCall = state;
        state = visitor.Examine(std::string_view(data + start, cr - start), state);
        left &= ~(candidate | (candidate - 1));
      }
      lineStart = after(at + static_cast<size_t>(lastEnd));
      if (stopped) break;
    }
  }
  pass();
  inCall = state;
  return lineStart;
}

}  // namespace kestra
