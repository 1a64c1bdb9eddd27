#include "logs/classified_log.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "logs/call_header.h"
#include "logs/candidate_walk.h"
#include "logs/scan_kernels.h"
#include "logs/upload_line.h"
#include "support/scratch_directory.h"
#include "textio/field_reader.h"

namespace kestra {

void PrintTo(const LineEvent& e, std::ostream* out) {
  *out << "{start " << e.start << " at " << e.at << " lines " << e.linesBefore << " kind "
       << static_cast<int>(e.kind) << "}";
}

namespace {

// A block as the reader holds it: look-behind, the bytes, look-ahead.
struct HeldBlock {
  explicit HeldBlock(const std::string& bytes)
      : storage(kBufferedLookBehind + bytes.size() + kBufferedLookAhead, '\0') {
    storage.replace(kBufferedLookBehind, bytes.size(), bytes);
  }
  const char* bytes() const { return storage.data() + kBufferedLookBehind; }
  std::string storage;
};

// The events of a block worked out line by line from its bytes, the model of the examination:
// each line from the byte after a CR (and its LF), or the first when startsLine, up to the next CR.
std::vector<LineEvent> EventsLineByLine(const std::string& bytes, bool startsLine,
                                        const ExcludedAreas& excluded,
                                        const std::vector<LineMasks>& raw) {
  std::vector<LineEvent> events;
  const size_t size = bytes.size();
  size_t start = startsLine ? 0 : std::string::npos;
  size_t from = 0;  // where the line's bytes start in the block
  uint32_t line = 0;
  size_t endStart = start;
  uint32_t endLines = 0;
  for (size_t cr = 0; cr < size; ++cr) {
    if (bytes[cr] != '\r') continue;
    const uint32_t first =
        start == std::string::npos ? kStartNotInBlock : static_cast<uint32_t>(start);
    size_t odd = std::string::npos;
    for (size_t at = from; at < cr && odd == std::string::npos; ++at) {
      const char c = bytes[at];
      if (c == '\0' || c == '\x1a' || (c == '\n' && (at == 0 || bytes[at - 1] != '\r'))) odd = at;
    }
    if (odd != std::string::npos) {
      // A first line whose start is not in the block has its events at its CR.
      const size_t at = start == std::string::npos ? cr : odd;
      events.push_back({first, static_cast<uint32_t>(at), line, LineEventKind::Stop, {}});
    } else if (cr + 1 < size) {
      const bool candidate = (raw[cr / kClassifiedBlock].candidates >> (cr % kClassifiedBlock)) & 1;
      if (start == std::string::npos) {
        if (candidate)
          events.push_back({first, static_cast<uint32_t>(cr), line, LineEventKind::Stop, {}});
      } else {
        const std::string_view text(bytes.data() + start, cr - start);
        const LineVerdict verdict = ExamineActivityLine(text, excluded).verdict;
        LineEventKind kind = LineEventKind::End;
        AreaTagPlace areaTag;
        if (IsCallTerminator(text)) {
          kind = LineEventKind::Terminator;
        } else if (verdict == LineVerdict::Recorded) {
          kind = LineEventKind::Upload;
          areaTag = AreaTagPlace::Of(text, CutAreaTag(text));
        } else if (verdict == LineVerdict::AreaExcluded) {
          kind = LineEventKind::ExcludedUpload;
          areaTag = AreaTagPlace::Of(text, CutAreaTag(text));
        } else if (IsCallHeader(text)) {
          kind = LineEventKind::Header;
        }
        if (kind != LineEventKind::End) {
          EXPECT_TRUE(candidate) << "a line that matters is a candidate: " << text;
          events.push_back({first, static_cast<uint32_t>(cr), line, kind, areaTag});
        }
      }
    }
    ++line;
    start = cr + 1 + (cr + 1 < size && bytes[cr + 1] == '\n');
    from = start;
    if (cr + 1 < size) {
      endStart = start;
      endLines = line;
    }
  }
  // Odd bytes after the last CR.
  for (size_t at = from; at < size; ++at) {
    const char c = bytes[at];
    if (c == '\0' || c == '\x1a' || (c == '\n' && (at == 0 || bytes[at - 1] != '\r'))) {
      events.push_back(
          {start == std::string::npos ? kStartNotInBlock : static_cast<uint32_t>(start),
           static_cast<uint32_t>(start == std::string::npos ? size : at), line,
           LineEventKind::Stop, {}});
      break;
    }
  }
  if (endStart == std::string::npos) {
    events.clear();
    events.push_back({kStartNotInBlock, 0, 0, LineEventKind::End, {}});
    return events;
  }
  while (!events.empty() && events.back().at >= endStart) events.pop_back();
  events.push_back({static_cast<uint32_t>(endStart), static_cast<uint32_t>(endStart), endLines,
                    LineEventKind::End, {}});
  return events;
}

// Random blocks of the lines that matter, pieces of them, marks and odd bytes, of every size up
// to a whole read, examined with and without a line starting at their first byte, on every path
// the processor runs: the events are those worked out line by line.
TEST(ClassifiedLogTest, TheEventsAreThoseOfTheLinesReadOneByOne) {
  std::mt19937 random(5);
  const std::string lines[] = {
      "      * File [GAMES12.ZIP] UPLOADED (Area 5)\r\n",
      "      * File [EXCLUDED.ZIP] UPLOADED (Area 7)\r\n",
      "      * File GAMES13.ZIP] UPLOADED (Area 5)\r",
      "      * File [A.ZIP] UPLOADED (Area 5) remaining.\r\n",
      "      * File [DECOY.ZIP] UPLOAD DONE (Area 5)\r\n",
      "12:01 JOHN SMITH [BOISE, ID] 07/02/91\r\n",
      "12:01 UPLOADED SMITH [BOISE, ID] 07/02/91\r\n",
      "12:30 Logoff, 12 minutes remaining.\r\n",
  };
  ExclusionTable exclusions{};
  exclusions[3] = "(Area 7)";
  const ExcludedAreas excluded(exclusions);
  for (size_t size : {size_t{1}, size_t{64}, size_t{16385}, size_t{200000}, kReadBlockSize}) {
    std::string bytes;
    while (bytes.size() < size) {
      const std::string& line =
          lines[std::uniform_int_distribution<size_t>(0, std::size(lines) - 1)(random)];
      const int choice = std::uniform_int_distribution<int>(0, 49)(random);
      if (choice == 0) {
        bytes += std::string(std::uniform_int_distribution<size_t>(1, 90)(random), 'U');
      } else if (choice <= 4) {
        bytes += line.substr(std::uniform_int_distribution<size_t>(0, line.size() - 1)(random));
      } else if (choice == 5) {
        bytes += std::string(1, "\n\0\x1a"[std::uniform_int_distribution<int>(0, 2)(random)]);
      } else {
        bytes += line;
      }
    }
    bytes.resize(size);
    const HeldBlock held(bytes);
    const size_t count = (size + kClassifiedBlock - 1) / kClassifiedBlock;
    std::vector<LineMasks> raw(count);
    ClassifyLinesPlainly(held.bytes(), count, raw.data(), LineCarries{});
    for (const ScanPath path : kScanPaths) {
      if (path == ScanPath::Line || !ProcessorRuns(path)) continue;
      const ScanKernels kernels = ScanKernelsFor(path);
      for (const bool startsLine : {false, true}) {
        const std::vector<LineEvent> expected = EventsLineByLine(bytes, startsLine, excluded, raw);
        std::vector<LineMasks> scratch(kExaminedPiece);
        std::vector<LineEvent> events(kEventsPerBlock);
        events.resize(kernels.examine(kernels.classify, excluded, held.bytes(), size, startsLine,
                                      scratch.data(), events.data()));
        ASSERT_EQ(events, expected)
            << ScanPathName(path) << " size " << size << (startsLine ? " from a line start" : "");
      }
    }
  }
}

// Counts the lines the walk hands on and passes over, as the scan's state would take them.
struct CountingVisitor {
  template <typename Line, typename AreaTag>
  bool Examine(const Line&, bool inCall, uint64_t passedLines, LineEventKind kind, const AreaTag&) {
    lines += passedLines + 1;
    return !inCall || kind == LineEventKind::Upload;
  }
  void Pass(uint64_t passedLines, bool) { lines += passedLines; }
  uint64_t lines = 0;
};

// A log read as the scan reads it, the walk's lines and the reader's own together, on every
// path: every line is counted once, as reading it line by line counts it, across the blocks of
// the reader thread's queue (the CRs before each walk's start counted in).
TEST(ClassifiedLogTest, TheWalksAndTheReadersLinesAreEveryLineOnce) {
  std::string log;
  for (int n = 0; log.size() < 3 * kReadBlockSize; ++n) {
    log += "08:14 CALLER " + std::to_string(n) + " [TOWN, ST] 12/23/26\r\n";
    log += "      * File [F" + std::to_string(n) + ".ZIP] UPLOADED (Area 3)\r";
    if (n % 5 != 0) log += "\n";
    if (n % 7 == 0) log += std::string("a line with a NUL\0 in it\r\n", 26);
    if (n % 11 == 0) log += "an LF\nand a CR after\r\n\r";
    if (n % 97 == 0) log += std::string(20000, 'L') + "\r\n";
    log += "08:41 Time on 3 min, 7 remaining.\r\n";
  }
  const testing::ScratchDirectory dir;
  dir.Write("ACTIVITY.1", log);
  const auto open = [&dir] {
    platform::FileHandle file = platform::kNoFile;
    EXPECT_EQ(platform::OpenFile(dir.path() / "ACTIVITY.1", platform::OpenMode::Read, file), 0);
    return file;
  };
  uint64_t expected = 0;
  {
    FieldReader byLines(open(), "ACTIVITY.1", 1);
    do {
      byLines.ReadLine();
      ++expected;
    } while (!byLines.AtEnd());
  }
  const ExcludedAreas excluded;
  for (const ScanPath path : kScanPaths) {
    if (path == ScanPath::Line || !ProcessorRuns(path)) continue;
    const ScanKernels kernels = ScanKernelsFor(path);
    FieldReader reader(open(), "ACTIVITY.1", 1);
    reader.UseLineByteSearch(kernels.findLineByte);
    CountingVisitor visitor;
    uint64_t readLines = 0;
    {
      ClassifiedLog classified(reader, kernels.classify, kernels.examine, excluded);
      bool inCall = false;
      for (;;) {
        const ClassifiedLog::View held = classified.Held();
        size_t walked = 0;
        if (!held.empty()) {
          uint64_t linesAtStop = 0;
          walked = WalkCandidateLines(held.bytes, held.events, held.eventCount, held.from,
                                      held.linesBefore, inCall, visitor, linesAtStop);
          classified.Walked(walked, linesAtStop);
        }
        if (walked > 0) {
          reader.SkipBuffered(walked);
          if (reader.AtEnd()) break;
        }
        reader.ReadLine();
        ++readLines;
        if (reader.AtEnd()) break;
      }
    }
    EXPECT_EQ(visitor.lines + readLines, expected) << ScanPathName(path);
    EXPECT_GT(visitor.lines, readLines) << ScanPathName(path) << ": most lines are walked";
  }
}

}  // namespace
}  // namespace kestra
