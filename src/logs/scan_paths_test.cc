// The candidate scan against the line-by-line scan: whole runs over generated logs of every
// shape and over logs made to trip the candidate tests, compared byte for byte (report and error
// log) on each of the other paths, both with the reader thread beside the run's and, on one
// processor, without it; a path the processor cannot run is skipped, and says so.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sched.h>
#endif

#include <initializer_list>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "logs/activity_log.h"
#include "support/run_fixture.h"
#include "textio/field_reader.h"

namespace kestra {
namespace {

using testing::RunFixture;

struct RunBytes {
  int stopSignal = 0;
  std::optional<std::string> report;
  std::optional<std::string> errorLog;
  std::string screen;  // the console's glyphs and colours at the end of the run
  std::string warnings;  // the warning lines, which the scan's notes give too
  bool operator==(const RunBytes&) const = default;
};

// One run over the logs ACTIVITY.1, ACTIVITY.2, ... on path.
RunBytes RunOn(ScanPath path, const std::vector<std::string>& logs) {
  RunFixture f;
  f.context.scanPath = path;
  // 05 is never named, and its near miss "(Area 5)" is noted on every path alike.
  f.dir.Write("KESTRA.EXC", "3\r\n7\r\n05\r\n\r\n");
  std::string configuration = "NEWUP\r\n";
  for (size_t i = 1; i <= logs.size(); ++i) configuration += std::to_string(i) + "\r\n";
  f.dir.Write("KESTRA.DAT", configuration);
  for (size_t i = 0; i < logs.size(); ++i)
    f.dir.Write("ACTIVITY." + std::to_string(i + 1), logs[i]);
  RunBytes bytes;
  bytes.stopSignal = f.RunOnce();
  if (f.dir.Exists("NEWUP.BBS")) bytes.report = f.dir.Read("NEWUP.BBS");
  if (f.dir.Exists("KESTRA.ERR")) bytes.errorLog = f.dir.Read("KESTRA.ERR");
  bytes.screen = f.screen.console().ToString() + f.screen.console().ColoursToString();
  for (const Warning& warning : f.outcome.warnings) {
    bytes.warnings += warning.file + " line " + std::to_string(warning.line) + ": " + warning.text;
  }
  return bytes;
}

// While it lives, the calling thread (and the threads it starts) runs on one processor only, so
// that a run reads and examines its logs on its own thread.
class OneProcessor {
 public:
  OneProcessor() {
#if !defined(_WIN32)
    sched_getaffinity(0, sizeof before_, &before_);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &before_)) {
        CPU_SET(cpu, &one);
        break;
      }
    }
    sched_setaffinity(0, sizeof one, &one);
#endif
  }
  ~OneProcessor() {
#if !defined(_WIN32)
    sched_setaffinity(0, sizeof before_, &before_);
#endif
  }
  OneProcessor(const OneProcessor&) = delete;
  OneProcessor& operator=(const OneProcessor&) = delete;

 private:
#if !defined(_WIN32)
  cpu_set_t before_;
#endif
};

// Each test runs on one candidate path against the line-by-line model.
class ScanPathsTest : public ::testing::TestWithParam<ScanPath> {
 protected:
  void SetUp() override {
    if (!ProcessorRuns(GetParam())) {
      GTEST_SKIP() << "this processor cannot run the " << ScanPathName(GetParam()) << " path";
    }
  }

  void ExpectSameAsTheModel(const std::vector<std::string>& logs, const std::string& name) {
    const RunBytes model = RunOn(ScanPath::Line, logs);
    for (const bool alone : {false, true}) {
      std::optional<OneProcessor> one;
      if (alone) one.emplace();
      const RunBytes got = RunOn(GetParam(), logs);
      const std::string where = name + (alone ? " on one processor" : "");
      EXPECT_EQ(got.stopSignal, model.stopSignal) << where;
      EXPECT_EQ(got.errorLog, model.errorLog) << where;
      EXPECT_EQ(got.screen, model.screen) << where;
      EXPECT_EQ(got.warnings, model.warnings) << where;
      EXPECT_EQ(got.report.has_value(), model.report.has_value()) << where;
      if (got.report && model.report && *got.report != *model.report) {
        ADD_FAILURE() << where << ": reports differ (" << got.report->size() << " bytes, model "
                      << model.report->size() << ")";
      }
    }
  }
};

// Logs of callers' calls with the lines the scanner tells apart, and, as chosen, the lines and
// bytes that look like them.
class LogMaker {
 public:
  struct Shape {
    unsigned callsMin, callsMax;  // calls in the log
    unsigned linesMin, linesMax;  // ordinary lines per call
    unsigned uploadPercent;       // of the lines of a call
    unsigned unkindPercent;       // lines made to look like the lines that matter
    unsigned oddBytePermille;     // NUL, LF, lone CR, Ctrl-Z, tab, 255 put in a line
    unsigned longLinePermille;    // lines of 20,000 to 40,000 bytes
  };

  explicit LogMaker(unsigned seed) : random_(seed) {}

  std::string Log(const Shape& shape) {
    std::string log;
    const unsigned calls = Between(shape.callsMin, shape.callsMax);
    for (unsigned c = 0; c < calls; ++c) {
      if (Chance(5)) Add(log, Unkind(), shape);  // between calls
      Add(log, Header(), shape);
      const unsigned lines = Between(shape.linesMin, shape.linesMax);
      for (unsigned l = 0; l < lines; ++l) {
        if (Chance(shape.uploadPercent)) {
          Add(log, Upload(), shape);
        } else if (Chance(shape.unkindPercent)) {
          Add(log, Unkind(), shape);
        } else {
          Add(log, Ordinary(), shape);
        }
      }
      if (!Chance(3)) Add(log, Terminator(), shape);
    }
    if (Chance(20)) log.pop_back();  // no LF after the last CR
    if (Chance(10)) log.pop_back();  // nor the CR
    if (Chance(5)) log += '\x1a';
    if (Chance(3)) log += "after the end\r\n";
    return log;
  }

 private:
  unsigned Between(unsigned low, unsigned high) {
    return std::uniform_int_distribution<unsigned>(low, high)(random_);
  }
  bool Chance(unsigned percent) { return Between(1, 100) <= percent; }
  std::string Digits(unsigned count) {
    std::string out;
    for (unsigned i = 0; i < count; ++i) out += static_cast<char>('0' + Between(0, 9));
    return out;
  }

  std::string Header() {
    static const char* const kNames[] = {"JANE Q DOE", "BOB SMITH", "CHER", "AL B", "X"};
    return std::string(1, static_cast<char>('0' + Between(0, 2))) + Digits(1) + ":" + Digits(2) +
           " " + kNames[Between(0, 4)] + " [TOWN, ST] " + Digits(2) + "/" + Digits(2) + "/" +
           Digits(2);
  }
  std::string Terminator() { return Digits(2) + ":" + Digits(2) + " Time on 3 min, 7 remaining."; }
  std::string Upload() {
    const std::string name = std::string(Between(1, 13), 'F') + (Chance(10) ? "@" : "");
    const std::string area = std::to_string(Between(1, 9));
    std::string line = "      * File [" + name + "] UPLOADED (Area " + area + ")";
    if (Chance(5)) line = "      * File  [" + name + "] UPLOADED (Area " + area + ")";
    if (Chance(3)) line = "      * File [" + name + "] UPLOADED";
    return line;
  }
  std::string Ordinary() {
    switch (Between(0, 3)) {
      case 0:
        return "      * File [GAMES.ZIP] DOWNLOADED (Area 4)";
      case 1:
        return Digits(2) + ":" + Digits(2) + " Read messages in area " + Digits(2);
      case 2:
        return "";
      default:
        return std::string(Between(1, 120), 'm');
    }
  }
  // Lines that end like a header or a terminator, or hold the upload word, at every column.
  std::string Unkind() {
    std::string filler(Between(0, 70), 'q');
    switch (Between(0, 7)) {
      case 0:
        return filler + "remaining.";
      case 1:
        return filler + "/" + Digits(2);
      case 2:
        return filler + "UPLOADED" + std::string(Between(0, 40), 'z');
      case 3:
        return "      * File" + filler + "UPLOADED (Area 3)";
      case 4:
        return "UP" + filler + "D" + filler + "g.";
      case 5:
        return Header();  // inside a call: an ordinary line
      case 6:
        return "      * File [A.ZIP] UPLOADED (Area 3)";  // excluded: abandons the call
      default:
        return filler + "r" + std::string(7, 'x') + "g.";
    }
  }

  void Add(std::string& log, std::string line, const Shape& shape) {
    if (Between(1, 1000) <= shape.longLinePermille) {
      line += std::string(Between(20000, 40000), Chance(50) ? 'L' : '/');
    }
    if (!line.empty() && Between(1, 1000) <= shape.oddBytePermille) {
      static const char kOdd[] = {'\0', '\n', '\r', '\x1a', '\t', '\xff', '\n'};
      const size_t at = Between(0, static_cast<unsigned>(line.size()));
      line.insert(at, 1, kOdd[Between(0, sizeof kOdd - 1)]);
    }
    log += line;
    log += Chance(2) ? "\r" : "\r\n";
  }

  std::mt19937 random_;
};

TEST_P(ScanPathsTest, GeneratedLogsOfEveryShapeGiveTheSameRun) {
  const struct {
    const char* name;
    LogMaker::Shape shape;
    unsigned seeds;
  } shapes[] = {
      {"usual calls", {5, 60, 4, 56, 4, 0, 0, 0}, 40},
      {"short calls", {20, 200, 1, 10, 3, 0, 0, 0}, 30},
      {"upload-heavy calls", {2, 20, 10, 200, 80, 0, 0, 0}, 30},
      {"unkind lines", {5, 60, 4, 40, 5, 40, 0, 0}, 60},
      {"odd bytes", {5, 60, 4, 40, 5, 20, 30, 0}, 60},
      {"long lines", {2, 10, 2, 10, 10, 10, 5, 60}, 20},
      {"across buffer ends", {3000, 4000, 4, 30, 5, 10, 1, 0}, 3},
  };
  unsigned seed = 1;
  for (const auto& s : shapes) {
    for (unsigned i = 0; i < s.seeds; ++i, ++seed) {
      LogMaker maker(seed);
      std::vector<std::string> logs{maker.Log(s.shape)};
      if (seed % 4 == 0) logs.push_back(maker.Log(s.shape));
      ExpectSameAsTheModel(logs, std::string(s.name) + " seed " + std::to_string(seed));
    }
  }
}

TEST_P(ScanPathsTest, CandidateBytesAtEveryColumnGiveTheSameRun) {
  const std::string header = "14:32 JANE Q DOE [ANYTOWN, USA] 08/15/91";
  const std::string upload = "      * File [GAMES12.ZIP] UPLOADED (Area 5)";
  const std::string terminator = "15:01 Time on 27 min, 33 remaining.";
  const std::string markers[] = {"remaining.",         "/",  "UPLOADED", "UP", "g.",
                                 std::string(1, '\0'), "\n", "\x1a",     "\r", "\r\n"};
  for (const std::string& marker : markers) {
    for (size_t column = 0; column <= upload.size(); ++column) {
      for (int kind = 0; kind < 3; ++kind) {
        std::string line = kind == 0 ? header : kind == 1 ? upload : terminator;
        line.insert(std::min(column, line.size()), marker);
        std::string log = "noise\r\n";
        for (const std::string* part : std::initializer_list<const std::string*>{
                 &header, &line, &upload, &terminator, &line, &header, &upload}) {
          log += *part;
          log += "\r\n";
        }
        log += line;
        ExpectSameAsTheModel({log}, "marker at column " + std::to_string(column));
      }
    }
  }
}

TEST_P(ScanPathsTest, LinesAroundTheReadersBufferEndGiveTheSameRun) {
  // The reader takes the log a block at a time: put each kind of line, and each odd byte, across
  // and right at that end.
  constexpr size_t kBuffer = kReadBlockSize;
  const std::string header = "14:32 JANE Q DOE [ANYTOWN, USA] 08/15/91\r\n";
  const std::string upload = "      * File [GAMES12.ZIP] UPLOADED (Area 5)\r\n";
  const std::string terminator = "15:01 Time on 27 min, 33 remaining.\r\n";
  for (const std::string& tail : {header, upload, terminator, std::string("\0\r\n", 3),
                                  std::string("\n\r\n"), std::string("\x1a")}) {
    for (size_t shift = 0; shift < tail.size() + 3; ++shift) {
      std::string log = header;
      while (log.size() + upload.size() < kBuffer - shift) log += upload;
      log.append(kBuffer - shift - log.size(), 'p');
      log += "\r\n";
      log += tail;
      log += upload;
      log += terminator;
      ExpectSameAsTheModel({log}, "shift " + std::to_string(shift));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(CandidatePaths, ScanPathsTest,
                         ::testing::Values(ScanPath::Portable, ScanPath::Avx2, ScanPath::Avx512),
                         [](const ::testing::TestParamInfo<ScanPath>& param) {
                           return std::string(ScanPathName(param.param));
                         });

}  // namespace
}  // namespace kestra
