#include "textio/field_reader.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <csignal>

#include "base/run_failure.h"
#include "base/stop_signal.h"
#include "support/field_reader_model.h"
#include "support/scratch_directory.h"
#include "support/unnamed_file.h"

namespace kestra {
namespace {

FieldReader ReaderOver(std::string_view bytes) {
  return FieldReader(testing::OpenUnnamedFileWith(bytes), "TEST.TXT", 1);
}

// How a test reader takes line ends.
enum class LineEnds { Dos, Editor };

// A line taken from BufferedBytes where its contract allows, else read with ReadLine.
std::string TakeBufferedLine(FieldReader& reader) {
  const std::string_view view = reader.BufferedBytes();
  const size_t end = view.find_first_of(std::string_view("\0\n\r\x1a", 4));
  if (end != std::string_view::npos && view[end] == '\r' && end + 1 < view.size() &&
      end <= kMaxValueLength) {
    std::string line(view.substr(0, end));
    reader.SkipBuffered(end + 1 + (view[end + 1] == '\n'));
    return line;
  }
  return std::string(reader.ReadLine());
}

// Runs reads given as letters (F ReadField, L ReadLine, B a line taken from
// BufferedBytes where it may be, E AtEnd) and lists what each gave: the value, "true" or
// "false", or "<fail>" after which nothing more is read.
std::vector<std::string> Reads(std::string_view bytes, std::string_view operations,
                               LineEnds lineEnds = LineEnds::Dos) {
  FieldReader reader = ReaderOver(bytes);
  if (lineEnds == LineEnds::Editor) reader.AcceptEditorLineEnds();
  std::vector<std::string> results;
  for (const char operation : operations) {
    try {
      if (operation == 'F') results.emplace_back(reader.ReadField());
      if (operation == 'L') results.emplace_back(reader.ReadLine());
      if (operation == 'B') results.emplace_back(TakeBufferedLine(reader));
      if (operation == 'E') results.emplace_back(reader.AtEnd() ? "true" : "false");
    } catch (const RunFailure&) {
      results.emplace_back("<fail>");
      break;
    }
  }
  return results;
}

using Results = std::vector<std::string>;

TEST(FieldReaderTest, ByteRules) {
  static const struct {
    const char* name;
    std::string bytes;
    const char* operations;
    Results expected;
  } cases[] = {
      {"fields then end", "A,B\r\nC\r\n", "FEFEFE", {"A", "false", "B", "false", "C", "true"}},
      {"no final line end", "A,B\r\nC", "FEFEFE", {"A", "false", "B", "false", "C", "true"}},
      {"ctrl-z after last line",
       "A,B\r\nC\r\n\x1a",
       "FEFEFEF",
       {"A", "false", "B", "false", "C", "true", "<fail>"}},
      {"ctrl-z ends the data",
       "A,B\r\nC\x1a"
       "D,E\r\n",
       "FFFE",
       {"A", "B", "C", "true"}},
      {"empty file", "", "E", {"true"}},
      {"empty file field", "", "F", {"<fail>"}},
      {"empty file line", "", "L", {"<fail>"}},
      {"empty line is an empty field", "A\r\n\r\nB\r\n", "FFF", {"A", "", "B"}},
      {"comma at line end", "A,\r\nB\r\n", "FFF", {"A", "", "B"}},
      {"two commas", "A,,B\r\n", "FFF", {"A", "", "B"}},
      {"comma as last byte", "A,", "FE", {"A", "true"}},
      {"spaces as last bytes", "A,  ", "FEF", {"A", "false", "<fail>"}},
      {"blanks trimmed, trailing tab kept", "  12  ,\t13\t\r\n", "FF", {"12", "13\t"}},
      {"quoted field", "\"Area 5, east\" ,x\r\n", "FF", {"Area 5, east", "x"}},
      {"text after closing quote", "\"ab\"cd,e\r\n", "FFF", {"ab", "cd", "e"}},
      {"quote inside unquoted field", "  \"ab\"cd\r\n", "F", {"ab"}},
      {"LF line ends in a field", "BBS\n001\n", "FE", {"BBS001", "true"}},
      {"LF line ends in a line", "BBS\n001\n", "LE", {"BBS\n001\n", "true"}},
      {"lines", "first\r\nsecond\r\n", "LELE", {"first", "false", "second", "true"}},
      {"leading spaces kept", "      * File\r\n", "L", {"      * File"}},
      {"CR after LF stays in the line", "A\n\rB\r\n", "L", {"A\n\rB"}},
      {"lone CR ends a line", "A\r\r\n", "LLE", {"A", "", "true"}},
      {"NULs dropped", std::string("A\0B\r\n\0C,D", 9), "LF", {"AB", "C"}},
      {"CR after LF run dropped in a field", "A\n\n\rB,C", "FF", {"AB", "C"}},
      {"quoted field ends at end of data", "\"abc", "FE", {"abc", "true"}},
      {"lines after fields",
       "first\r\nA\r\nB,C\r\nfourth\r\nfifth\r\n",
       "LFFFLLE",
       {"first", "A", "B", "C", "fourth", "fifth", "true"}},
      {"line after a field ending mid-line",
       "first\r\nA,rest of it\r\nnext\r\n",
       "LFLLE",
       {"first", "A", "rest of it", "next", "true"}},
      {"line ends and NULs inside quotes", std::string("\"a\r\n\0b\",c", 9), "FF", {"a\r\nb", "c"}},
      {"tab before a quote: cut at the quote, rest dropped", "\t\"ab\"cd,e\r\n", "FF", {"ab", "e"}},
      {"tab before an unclosed quote", "\t\"ab cd \r\n", "F", {"ab cd "}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Reads(c.bytes, c.operations), c.expected) << c.name;
  }
}

TEST(FieldReaderTest, EditorLineEnds) {
  static const struct {
    const char* name;
    std::string bytes;
    const char* operations;
    Results expected;
  } cases[] = {
      {"LF ends a field", "BBS\n001\n", "FFE", {"BBS", "001", "true"}},
      {"LF ends a line", "BBS\n001\n", "LFE", {"BBS", "001", "true"}},
      {"CR LF as before", "BBS\r\n001\r\n", "LFE", {"BBS", "001", "true"}},
      {"lone CR as before", "BBS\r001\r", "LFE", {"BBS", "001", "true"}},
      {"LF CR is one line end", "A\n\rB\n\r", "LLE", {"A", "B", "true"}},
      {"LF CR ends a field", "A\n\rB\n\r", "FFE", {"A", "B", "true"}},
      {"LF LF is an empty field", "A\n\nB\n", "FFFE", {"A", "", "B", "true"}},
      {"LF CR LF is two line ends", "A\n\r\nB", "FFF", {"A", "", "B"}},
      {"CR LF CR is two line ends", "A\r\n\rB", "LLL", {"A", "", "B"}},
      {"LF LF CR is two line ends", "A\n\n\rB", "LLLE", {"A", "", "B", "true"}},
      {"comma then LF", "A,\nB\n", "FFF", {"A", "", "B"}},
      {"LF after a closing quote", "\"ab\"  \nc\n", "FFE", {"ab", "c", "true"}},
      {"LF CR after a closing quote", "\"ab\"\n\rc", "FF", {"ab", "c"}},
      {"LF inside quotes stays", "\"a\nb\",c\n", "FF", {"a\nb", "c"}},
      {"LF then ctrl-z", "A\n\x1a", "FEF", {"A", "true", "<fail>"}},
      {"spaces after the last LF", "A\n  ", "FEF", {"A", "false", "<fail>"}},
      {"NULs dropped", std::string("A\0B\n\0C", 6), "LF", {"AB", "C"}},
      {"byte-order mark skipped",
       "\xEF\xBB\xBF"
       "C:\\X\r\n001\r\n",
       "LFE",
       {"C:\\X", "001", "true"}},
      {"byte-order mark before a field",
       "\xEF\xBB\xBF"
       "9\n14\n",
       "FF",
       {"9", "14"}},
      {"byte-order mark alone", "\xEF\xBB\xBF", "EF", {"true", "<fail>"}},
      {"byte-order mark then ctrl-z", "\xEF\xBB\xBF\x1a", "E", {"true"}},
      {"only the first mark skipped",
       "\xEF\xBB\xBF\xEF\xBB\xBF"
       "A\n",
       "L",
       {"\xEF\xBB\xBF"
        "A"}},
      {"start of a mark kept", "\xEF\xBB", "LE", {"\xEF\xBB", "true"}},
      {"not quite a mark kept", "\xEF\xBBX\n", "L", {"\xEF\xBBX"}},
      {"mark after the start kept",
       "A\n\xEF\xBB\xBF"
       "B",
       "LL",
       {"A",
        "\xEF\xBB\xBF"
        "B"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Reads(c.bytes, c.operations, LineEnds::Editor), c.expected) << c.name;
  }
  // The DOS rules read the same bytes as before: a mark is text and a lone LF is no line end.
  EXPECT_EQ(Reads("\xEF\xBB\xBF"
                  "A\nB\r\n",
                  "LE"),
            (Results{"\xEF\xBB\xBF"
                     "A\nB",
                     "true"}));
}

// The line each read begins on, as an editor numbers the file's lines.
TEST(FieldReaderTest, LineNumbersOfEditorFiles) {
  static const struct {
    const char* name;
    std::string bytes;
    const char* operations;     // L ReadLine, F ReadField
    std::vector<int> expected;  // LineNumber() before each read, then after the last
  } cases[] = {
      {"CR LF lines", "NEWUP\r\n001,\r\n002\r\n", "LFFF", {1, 2, 2, 3, 4}},
      {"LF lines", "A\nB\n\nC\n", "FFFF", {1, 2, 3, 4, 5}},
      {"LF CR and lone CR", "A\n\rB\rC", "FFF", {1, 2, 3, 3}},
      {"fields on one line", "1,2,3\r\n", "FFF", {1, 1, 1, 2}},
      {"two commas", "1,,3\n", "FFF", {1, 1, 1, 2}},
      {"line ends inside quotes", "\"a\r\nb\nc\r\r\",d\n", "FF", {1, 5, 6}},
      {"quotes across LF CR LF", "\"a\n\r\nb\"\nc", "FF", {1, 4, 4}},
  };
  for (const auto& c : cases) {
    FieldReader reader = ReaderOver(c.bytes);
    reader.AcceptEditorLineEnds();
    std::vector<int> lines;
    for (const char operation : std::string_view(c.operations)) {
      lines.push_back(reader.LineNumber());
      if (operation == 'L') reader.ReadLine();
      if (operation == 'F') reader.ReadField();
    }
    lines.push_back(reader.LineNumber());
    EXPECT_EQ(lines, c.expected) << c.name;
  }
}

// What a read that fails tells: an empty file, a read past the end, a file of the sysop's saved
// as UTF-16.
TEST(FieldReaderTest, EmptyAndUtf16FilesAreNamedInTheFailure) {
  static const struct {
    const char* name;
    std::string bytes;
    LineEnds lineEnds;
    const char* operations;  // F ReadField, L ReadLine, each expected to succeed but the last
    bool utf16;
    const char* cause;
  } cases[] = {
      {"empty", "", LineEnds::Editor, "F", false, "cannot read 'TEST.TXT': the file is empty"},
      {"empty line read", "", LineEnds::Dos, "L", false,
       "cannot read 'TEST.TXT': the file is empty"},
      {"only a byte-order mark", "\xEF\xBB\xBF", LineEnds::Editor, "L", false,
       "cannot read 'TEST.TXT': the file is empty"},
      {"only a ctrl-z", "\x1a", LineEnds::Editor, "F", false,
       "cannot read 'TEST.TXT': read past the end of the data"},
      {"past the end", "A\r\n", LineEnds::Editor, "FF", false,
       "cannot read 'TEST.TXT': read past the end of the data"},
      {"UTF-16 little-endian", "\xFF\xFE" + std::string("A\0\r\0\n\0 \0", 8), LineEnds::Editor,
       "FFFF", true, "cannot read 'TEST.TXT': the file is UTF-16 and must be saved as plain text"},
      {"UTF-16 big-endian", std::string("\xFE\xFF\0A\0 \0 ", 8), LineEnds::Editor, "FF", true,
       "cannot read 'TEST.TXT': the file is UTF-16 and must be saved as plain text"},
      {"UTF-16 without a mark", std::string("A\0B\0", 4), LineEnds::Editor, "FF", true,
       "cannot read 'TEST.TXT': the file is UTF-16 and must be saved as plain text"},
      {"a log is read as it is", "\xFF\xFE" + std::string("A\0", 2), LineEnds::Dos, "LL", false,
       "cannot read 'TEST.TXT': read past the end of the data"},
  };
  for (const auto& c : cases) {
    FieldReader reader = ReaderOver(c.bytes);
    if (c.lineEnds == LineEnds::Editor) reader.AcceptEditorLineEnds();
    const std::string_view operations = c.operations;
    for (size_t i = 0; i < operations.size(); ++i) {
      try {
        if (operations[i] == 'F') reader.ReadField();
        if (operations[i] == 'L') reader.ReadLine();
        EXPECT_LT(i + 1, operations.size()) << c.name << ": the last read succeeded";
      } catch (const RunFailure& failure) {
        EXPECT_EQ(i + 1, operations.size()) << c.name << ": read " << i + 1 << " failed";
        EXPECT_EQ(failure.cause(), c.cause) << c.name;
      }
    }
    EXPECT_EQ(reader.IsUtf16(), c.utf16) << c.name;
  }
}

// A byte-order mark that arrives in pieces, as from a pipe, is still skipped whole. Each piece
// is one packet of a sequenced-packet socket, so each read returns at most one piece.
TEST(FieldReaderTest, ByteOrderMarkInPieces) {
#ifdef _WIN32
  GTEST_SKIP() << "sequenced-packet sockets are POSIX";
#else
  const std::string mark = "\xEF\xBB\xBF";
  const std::vector<std::vector<std::string> > cases = {
      {"\xEF", "\xBB", "\xBF", "A\nB\n"},
      {"\xEF\xBB", std::string("\xBF") + "A\n", "B\n"},
      {"\xEF", std::string("\xBB") + "C\nB\n"},
      {"\xEF\xBB", "C\n", "B\n"},
  };
  // Each case with the pieces there from the start, and with the pieces after the first
  // coming later, so that the reader finds nothing yet to read and must wait for the rest.
  for (const bool later : {false, true}) {
    for (const std::vector<std::string>& pieces : cases) {
      int ends[2];
      ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends), 0);
      std::string whole;
      for (const std::string& piece : pieces) whole += piece;
      std::thread writer([&pieces, later, end = ends[1]] {
        for (size_t i = 0; i < pieces.size(); ++i) {
          if (later && i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
          if (write(end, pieces[i].data(), pieces[i].size()) < 0) break;
        }
        // A read without waiting that finds the queue empty and then the socket closed says
        // end of file, losing a piece queued in between: close once every piece is taken.
        for (int queued = 0; ioctl(end, SIOCOUTQ, &queued) == 0 && queued > 0;) {
          std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
        close(end);
      });
      try {
        FieldReader reader(ends[0], "PIPE", 1);
        reader.AcceptEditorLineEnds();
        const std::string first = whole.starts_with(mark) ? "A" : std::string("\xEF\xBB") + "C";
        EXPECT_EQ(reader.ReadLine(), first) << whole << (later ? ", later" : "");
        EXPECT_EQ(reader.ReadLine(), "B") << whole << (later ? ", later" : "");
        EXPECT_TRUE(reader.AtEnd()) << whole;
      } catch (const RunFailure& failure) {
        ADD_FAILURE() << whole << (later ? ", later: " : ": ") << failure.what();
      }
      writer.join();
    }
  }
#endif
}

TEST(FieldReaderTest, LongLinesAndBlockEdges) {
  const std::string line600(600, 'x');
  EXPECT_EQ(Reads(line600 + "\r\n", "LE"), (Results{line600, "true"}));

  const std::string longest(kMaxValueLength, 'y');
  EXPECT_EQ(Reads(longest + "\r\nz", "LL"), (Results{longest, "z"}));
  EXPECT_EQ(Reads(longest + "y\r\n", "L"), (Results{"<fail>"}));
  EXPECT_EQ(Reads(std::string(100000, 'q'), "L"), (Results{"<fail>"}));
  EXPECT_EQ(Reads(longest + ",z", "FF"), (Results{longest, "z"}));
  EXPECT_EQ(Reads(longest + "y,z", "F"), (Results{"<fail>"}));
  EXPECT_EQ(Reads("\"" + longest + "y\"", "F"), (Results{"<fail>"}));

  // Lines of every length up to about 1,000 bytes, so that CRs, LFs and whole line ends fall
  // on the edges of the read blocks.
  constexpr size_t kBlock = kReadBlockSize;
  for (size_t shift : {0, 1, 2, 3}) {
    std::string bytes;
    Results expected;
    while (bytes.size() < 2 * kBlock + 100) {
      std::string text((bytes.size() % 977) + shift, static_cast<char>('a' + expected.size() % 26));
      bytes += text + "\r\n";
      expected.push_back(text);
    }
    std::string operations(expected.size(), 'L');
    expected.push_back("true");
    const Results got = Reads(bytes, operations + "E");
    EXPECT_TRUE(got == expected) << "shift " << shift << ": " << got.size() << " reads";
  }
  // A CR as the last byte of a block, its LF (or the next line) first in the next.
  std::string lines;
  size_t lineCount = 0;
  for (; lines.size() + 102 <= kBlock - 10; ++lineCount) lines += std::string(100, 'f') + "\r\n";
  lines += std::string(kBlock - 10 - lines.size() - 2, 'g') + "\r\n";
  lines += std::string(9, 'e');  // its CR is the block's last byte
  for (const char* after : {"\r\nnext", "\rnext"}) {
    const Results got = Reads(lines + after, std::string(lineCount + 3, 'L') + "E");
    ASSERT_EQ(got.size(), lineCount + 4);
    EXPECT_EQ(got[lineCount + 1], std::string(9, 'e'));
    EXPECT_EQ(got[lineCount + 2], "next");
    EXPECT_EQ(got.back(), "true");
  }
}

// A file on disk of more than one block is read a block ahead: a file that grows after the
// read ahead found its end is read on, and a reader given up with a read under way ends cleanly.
TEST(FieldReaderTest, AFileReadAheadThatGrowsIsReadOn) {
  constexpr size_t kBlock = kReadBlockSize;
  testing::ScratchDirectory dir;
  std::string bytes;
  Results expected;
  while (bytes.size() + 20 < 2 * kBlock) {
    expected.push_back("line " + std::to_string(expected.size()));
    bytes += expected.back() + "\r\n";
  }
  expected.push_back(std::string(2 * kBlock - bytes.size() - 2, 'z'));
  bytes += expected.back() + "\r\n";  // two whole blocks
  dir.Write("GROW.TXT", bytes);
  const auto open = [&dir] {
    platform::FileHandle file = platform::kNoFile;
    EXPECT_EQ(platform::OpenFile(dir.path() / "GROW.TXT", platform::OpenMode::Read, file), 0);
    return FieldReader(file, "GROW.TXT", 1);
  };

  FieldReader reader = open();
  Results got;
  size_t readBytes = 0;
  while (readBytes < kBlock + 1000) {
    got.emplace_back(reader.ReadLine());
    readBytes += got.back().size() + 2;
  }
  // The read of the third block has found the end of the file by now.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  platform::FileHandle appender = platform::kNoFile;
  ASSERT_EQ(platform::OpenFile(dir.path() / "GROW.TXT", platform::OpenMode::Write, appender), 0);
  ASSERT_EQ(platform::SeekFile(appender, bytes.size()), 0);
  const std::string tail = "appended\r\n";
  size_t wrote = 0;
  ASSERT_EQ(platform::WriteFile(appender, tail.data(), tail.size(), wrote), 0);
  platform::CloseFile(appender);
  expected.push_back("appended");
  while (!reader.AtEnd()) got.emplace_back(reader.ReadLine());
  EXPECT_TRUE(got == expected) << got.size() << " lines read, " << expected.size() << " written";

  FieldReader givenUp = open();
  EXPECT_EQ(givenUp.ReadLine(), "line 0");
}

testing::ModelLineEnds ModelEnds(LineEnds lineEnds) {
  return lineEnds == LineEnds::Editor ? testing::ModelLineEnds::Editor
                                      : testing::ModelLineEnds::Dos;
}

// The lines the byte-at-a-time model reads, then "true" for the end.
Results ModelLines(std::string_view bytes, LineEnds lineEnds = LineEnds::Dos) {
  testing::FieldReaderModel model(bytes, ModelEnds(lineEnds));
  Results lines;
  while (!model.AtEnd()) lines.push_back(model.ReadLine().value_or("<fail>"));
  lines.push_back("true");
  return lines;
}

TEST(FieldReaderTest, LinesOfOddBytesAcrossBlocks) {
  // Text with NULs, LFs, lone CRs, tabs and high bytes at every kind of position, long enough
  // to cross read blocks; once more with a Ctrl-Z part way; by the CR rules and an editor's.
  uint32_t random = 12345;
  const auto next = [&random] { return (random = random * 1103515245 + 12345) >> 16; };
  static const char kOdd[] = {'\0', '\n', '\r', '\t', '\xff'};
  for (const LineEnds lineEnds : {LineEnds::Dos, LineEnds::Editor}) {
    for (const bool withCtrlZ : {false, true}) {
      for (const unsigned oddEvery : {7u, 60u, 900u}) {
        std::string bytes;
        while (bytes.size() < size_t{600} * 1024) {
          const unsigned pick = next() % 1000;
          if (pick < 1000 / oddEvery) {
            bytes += kOdd[next() % 5];
          } else if (pick < 40) {
            bytes += "\r\n";
          } else {
            bytes += static_cast<char>('a' + pick % 26);
          }
        }
        if (withCtrlZ) bytes[bytes.size() / 2 + next() % 1000] = '\x1a';
        if (lineEnds == LineEnds::Editor && next() % 2 == 0) bytes.insert(0, "\xEF\xBB\xBF");
        const Results expected = ModelLines(bytes, lineEnds);
        std::string operations;
        for (size_t i = 1; i < expected.size(); ++i) operations += "LE";
        Results got = Reads(bytes, operations, lineEnds);
        Results lines;
        for (size_t i = 0; i < got.size(); i += 2) lines.push_back(got[i]);
        lines.push_back(got.empty() ? "" : got.back());
        EXPECT_TRUE(lines == expected)
            << "odd byte every " << oddEvery << ", ctrl-z " << withCtrlZ << ", editor "
            << (lineEnds == LineEnds::Editor) << ": " << lines.size() << " of " << expected.size();
      }
    }
  }
}

// Fields, lines and end tests in turn over short texts of the bytes that matter, by both rules,
// against the byte-at-a-time model.
TEST(FieldReaderTest, MixedReadsMatchTheModel) {
  uint32_t random = 777;
  const auto next = [&random] { return (random = random * 1103515245 + 12345) >> 16; };
  static const char kBytes[] = {'\0', '\n', '\r', ' ', ',', '"', '\t', 'a', 'b', '\x1a', '\xEF'};
  for (const LineEnds lineEnds : {LineEnds::Dos, LineEnds::Editor}) {
    for (int trial = 0; trial < 3000; ++trial) {
      std::string bytes = next() % 4 == 0 ? "\xEF\xBB\xBF" : "";
      for (unsigned n = next() % 24; n > 0; --n) bytes += kBytes[next() % sizeof kBytes];
      std::string operations;
      for (unsigned n = 1 + next() % 12; n > 0; --n) operations += "FLE"[next() % 3];
      testing::FieldReaderModel model(bytes, ModelEnds(lineEnds));
      Results expected;
      for (const char operation : operations) {
        if (operation == 'E') {
          expected.emplace_back(model.AtEnd() ? "true" : "false");
          continue;
        }
        const std::optional<std::string> value =
            operation == 'F' ? model.ReadField() : model.ReadLine();
        expected.push_back(value.value_or("<fail>"));
        if (!value) break;
      }
      ASSERT_EQ(Reads(bytes, operations, lineEnds), expected)
          << "editor " << (lineEnds == LineEnds::Editor) << ", reads " << operations << ", bytes "
          << ::testing::PrintToString(bytes);
    }
  }
}

#ifndef _WIN32
// A device or a sparse file of NULs never ends a line: the stop is seen at the next block.
TEST(FieldReaderTest, AStopEndsAReadThatOnlyEverFindsNuls) {
  for (const bool field : {false, true}) {
    platform::FileHandle zero = platform::kNoFile;
    ASSERT_EQ(platform::OpenFile("/dev/zero", platform::OpenMode::Read, zero), 0);
    int blocks = 0;
    const WaitWatcher watcher = [&blocks](FileWait wait) {
      if (wait == FileWait::NextBlock && ++blocks == 4) stopSignal = SIGTERM;
    };
    FieldReader reader(zero, "ACTIVITY.001", 1, &watcher);
    try {
      if (field) {
        reader.ReadField();
      } else {
        reader.ReadLine();
      }
      ADD_FAILURE() << "a value was read";
    } catch (const RunStopped& stopped) {
      EXPECT_EQ(stopped.signal, SIGTERM);
    }
    stopSignal = 0;
    EXPECT_EQ(blocks, 4) << (field ? "ReadField" : "ReadLine");
  }
}

// A pipe with nothing to give: the screen is told before the wait, and a stop ends the wait;
// bytes that come during the wait are read.
TEST(FieldReaderTest, AWaitForAPipeTellsTheWatcherAndEndsAtAStop) {
  static const struct {
    const char* name;
    bool stop;  // the stop comes during the wait, else another line and the end of the pipe
  } cases[] = {{"stop", true}, {"more bytes", false}};
  for (const auto& c : cases) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const std::string first = "08:14 first line\r\n";
    ASSERT_EQ(write(ends[1], first.data(), first.size()), static_cast<ssize_t>(first.size()));
    std::vector<FileWait> told;
    const WaitWatcher watcher = [&](FileWait wait) {
      told.push_back(wait);
      if (wait != FileWait::Waiting) return;
      if (c.stop) {
        stopSignal = SIGTERM;
      } else {
        EXPECT_EQ(write(ends[1], "second\r\n", 8), 8);
        close(ends[1]);
        ends[1] = -1;
      }
    };
    FieldReader reader(ends[0], "ACTIVITY.001", 1, &watcher);
    EXPECT_EQ(reader.ReadLine(), "08:14 first line") << c.name;
    if (c.stop) {
      EXPECT_THROW(reader.AtEnd(), RunStopped) << c.name;
      stopSignal = 0;
    } else {
      EXPECT_EQ(reader.ReadLine(), "second") << c.name;
      EXPECT_TRUE(reader.AtEnd()) << c.name;
    }
    if (ends[1] >= 0) close(ends[1]);
    const std::vector<FileWait> expected =
        c.stop ? std::vector<FileWait>{FileWait::NextBlock, FileWait::NextBlock, FileWait::Waiting}
               : std::vector<FileWait>{FileWait::NextBlock, FileWait::NextBlock, FileWait::Waiting,
                                       FileWait::NextBlock};
    EXPECT_EQ(told, expected) << c.name;
  }
}
#endif

TEST(FieldReaderTest, LinesTakenInPlaceMatchReadLine) {
  // The same text read with ReadLine and with lines taken from BufferedBytes, each alone and
  // mixed with the other and with fields.
  uint32_t random = 777;
  const auto next = [&random] { return (random = random * 1103515245 + 12345) >> 16; };
  static const char kOdd[] = {'\0', '\n', '\r', '\t', '\x1a'};
  for (const unsigned oddEvery : {5u, 80u, 5000u}) {
    std::string bytes;
    while (bytes.size() < size_t{700} * 1024) {
      const unsigned pick = next() % 1000;
      if (pick < 1000 / oddEvery && (kOdd[next() % 5] != '\x1a' || next() % 50 == 0)) {
        bytes += kOdd[next() % 4];
      } else if (pick < 40) {
        bytes += "\r\n";
      } else if (pick == 41) {
        bytes += std::string(next() % 32000, 'w');
      } else {
        bytes += static_cast<char>('a' + pick % 26);
      }
    }
    std::string lines;
    std::string taken;
    std::string mixed;
    for (int i = 0; i < 40000; ++i) {
      lines += "LE";
      taken += "BE";
      mixed += "LBF"[next() % 3];
      mixed += 'E';
    }
    const Results expected = Reads(bytes, lines);
    EXPECT_TRUE(Reads(bytes, taken) == expected) << "odd byte every " << oddEvery;
    std::string mixedModel = mixed;
    std::replace(mixedModel.begin(), mixedModel.end(), 'B', 'L');
    EXPECT_TRUE(Reads(bytes, mixed) == Reads(bytes, mixedModel)) << "odd byte every " << oddEvery;
  }
}

}  // namespace
}  // namespace kestra
