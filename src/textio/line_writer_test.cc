#include "textio/line_writer.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <csignal>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/run_failure.h"
#include "base/stop_signal.h"
#include "support/scratch_directory.h"

namespace kestra {
namespace {

platform::FileHandle OpenInScratch(const testing::ScratchDirectory& dir, const char* name) {
  platform::FileHandle file = platform::kNoFile;
  EXPECT_EQ(platform::OpenFile(dir.path() / name, platform::OpenMode::Write, file), 0);
  return file;
}

// The bytes a LineWriter leaves in a file after the given print statements and a close.
std::string Written(const std::function<void(LineWriter&)>& print) {
  const testing::ScratchDirectory dir;
  {
    LineWriter writer(OpenInScratch(dir, "TEST.TXT"), "TEST.TXT", 2);
    print(writer);
    writer.Close();
  }
  return dir.Read("TEST.TXT");
}

TEST(LineWriterTest, PrintStatements) {
  static const struct {
    const char* name;
    std::function<void(LineWriter&)> print;
    std::string expected;
  } cases[] = {
      {"error line",
       [](LineWriter& w) {
         w.PrintText("08-16-91", ItemEnd::NextZone);
         w.PrintText("1:05pm", ItemEnd::NextZone);
         w.PrintText("KESTRA.DAT not found", ItemEnd::LineEnd);
       },
       "08-16-91      1:05pm        KESTRA.DAT not found\r\n"},
      {"seven-byte time",
       [](LineWriter& w) {
         w.PrintText("08-16-91", ItemEnd::NextZone);
         w.PrintText("12:05pm", ItemEnd::NextZone);
         w.PrintText("X", ItemEnd::LineEnd);
       },
       "08-16-91      12:05pm       X\r\n"},
      {"item ending on a zone boundary",
       [](LineWriter& w) {
         w.PrintText("ABCDEFGHIJKLMN", ItemEnd::NextZone);
         w.PrintText("X", ItemEnd::LineEnd);
       },
       "ABCDEFGHIJKLMN              X\r\n"},
      {"empty item", [](LineWriter& w) { w.PrintText("", ItemEnd::NextZone); },
       std::string(14, ' ')},
      {"joined items and a number",
       [](LineWriter& w) {
         w.PrintText(" @0B@A total of@0F@", ItemEnd::Join);
         w.PrintNumber(5, ItemEnd::Join);
         w.PrintText("@0B@files have been uploaded today as of ", ItemEnd::Join);
         w.PrintText("1:05pm", ItemEnd::LineEnd);
       },
       " @0B@A total of@0F@ 5 @0B@files have been uploaded today as of 1:05pm\r\n"},
      {"numbers are plain digits at any size",
       [](LineWriter& w) {
         for (uint64_t n : {0ull, 12ull, 10000000ull, 16777217ull, 18446744073709551615ull}) {
           w.PrintNumber(n, ItemEnd::Join);
         }
       },
       " 0  12  10000000  16777217  18446744073709551615 "},
      {"column counts from the last CR only",
       [](LineWriter& w) {
         w.PrintText("ab\x01\ncd", ItemEnd::NextZone);  // control bytes take no column
         w.PrintText("x\ry", ItemEnd::NextZone);
         w.PrintText("z", ItemEnd::Join);
       },
       "ab\x01\ncd" + std::string(10, ' ') + "x\ry" + std::string(13, ' ') + "z"},
  };
  for (const auto& c : cases) EXPECT_EQ(Written(c.print), c.expected) << c.name;
}

TEST(LineWriterTest, LineDrawingBytesCountOneColumnEach) {
  const testing::ScratchDirectory dir;
  LineWriter writer(OpenInScratch(dir, "TEST.TXT"), "TEST.TXT", 2);
  writer.PrintText(std::string(79, '\xCD'), ItemEnd::Join);
  EXPECT_EQ(writer.column(), 79);
  writer.PrintText("", ItemEnd::LineEnd);
  EXPECT_EQ(writer.column(), 0);
  writer.PrintText(std::string(300, 'x'), ItemEnd::Join);
  EXPECT_EQ(writer.column(), 300 % 256);
  writer.Close();
}

TEST(LineWriterTest, ColumnCarriesAcrossWrittenBlocks) {
  // Print zones after texts that fill the buffer more than once, with and without a CR in the
  // block written out before.
  constexpr size_t kBlock = kWriteBlockSize;
  static const struct {
    const char* name;
    std::string before;
    size_t printable;
  } cases[] = {
      {"no CR at all", std::string(kBlock + 4464, 'x'), kBlock + 4464},
      {"CR in the first block", std::string(100, 'x') + "\r\n" + std::string(kBlock + 4462, 'y'),
       kBlock + 4462},
      {"CR just before the block edge",
       std::string(kBlock - 3, 'x') + "\r\n" + std::string(6, '\x01') + "abc", 3},
  };
  for (const auto& c : cases) {
    const std::string zone(14 - c.printable % 256 % 14, ' ');
    EXPECT_EQ(Written([&](LineWriter& w) {
                w.PrintText(c.before, ItemEnd::NextZone);
                w.PrintText("|", ItemEnd::Join);
              }),
              c.before + zone + "|")
        << c.name;
  }
}

// Several blocks, with lines printed as items and lines written in the buffer's room.
TEST(LineWriterTest, LargeOutputArrivesWhole) {
  constexpr int kLines = 200000;
  std::string expected;
  for (int i = 0; i < kLines; ++i) expected += "line " + std::to_string(i) + "\r\n";
  EXPECT_EQ(Written([](LineWriter& w) {
              for (int i = 0; i < kLines; ++i) {
                w.PrintText("line", ItemEnd::Join);
                std::string item(1, ' ');
                item += std::to_string(i);
                // Every other line in the room, where the buffer has it.
                char* room = i % 2 == 1 ? w.LineRoom(item.size()) : nullptr;
                if (room != nullptr) {
                  item.copy(room, item.size());
                  w.EndLineAt(room + item.size());
                } else {
                  w.PrintText(item, ItemEnd::LineEnd);
                }
              }
            }),
            expected);
}

// A file on disk that refuses the writes: the failure of a full block's write is reported by
// the print that filled it or by the close, naming the file, and the file is left as it was.
TEST(LineWriterTest, AFileThatRefusesWritesFailsNamingIt) {
  const testing::ScratchDirectory dir;
  dir.Write("TEST.TXT", "");
  platform::FileHandle file = platform::kNoFile;
  ASSERT_EQ(platform::OpenFile(dir.path() / "TEST.TXT", platform::OpenMode::Read, file), 0);
  LineWriter writer(file, "TEST.TXT", 2);
  std::string failure;
  try {
    for (int i = 0; i < 3; ++i) writer.PrintText(std::string(kWriteBlockSize, 'x'), ItemEnd::Join);
    writer.Close();
  } catch (const RunFailure& failed) {
    failure = failed.what();
    EXPECT_EQ(failed.channel(), 2);
  }
  EXPECT_TRUE(failure.starts_with("'TEST.TXT': ")) << failure;
  EXPECT_GT(failure.size(), 12u);
  writer.Close();
  EXPECT_EQ(dir.Read("TEST.TXT"), "");
}

TEST(LineWriterTest, FullDeviceFailsAtCloseNamingTheFile) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no always-full device like /dev/full";
#endif
  platform::FileHandle full = platform::kNoFile;
  ASSERT_EQ(platform::OpenFile("/dev/full", platform::OpenMode::Write, full), 0);
  LineWriter writer(full, "NEWUP.BBS", 2);
  writer.PrintText("some text", ItemEnd::LineEnd);
  try {
    writer.Close();
    FAIL() << "closing on a full device succeeded";
  } catch (const RunFailure& failure) {
    EXPECT_STREQ(failure.what(), "'NEWUP.BBS': No space left on device");
    EXPECT_EQ(failure.channel(), 2);
  }
  writer.Close();  // already closed: nothing more to fail
}

#ifndef _WIN32
// A report that is a pipe: a reader that reads gets every byte however often the writer has to
// wait for room, and a stop signal ends a wait for a reader that does not read.
TEST(LineWriterTest, APipeIsWaitedForUntilAStop) {
  static const struct {
    const char* name;
    bool reader;  // someone reads the pipe; else nobody does and a stop comes
  } cases[] = {{"a reader", true}, {"no reader, a stop", false}};
  const std::string text(300000, 'x');
  for (const auto& c : cases) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::string received;
    std::thread reader;
    if (c.reader) {
      reader = std::thread([&] {
        char block[4096];
        for (ssize_t got; (got = read(ends[0], block, sizeof block)) > 0;) {
          received.append(block, static_cast<size_t>(got));
        }
      });
    }
    int waits = 0;
    const WaitWatcher watcher = [&](FileWait wait) {
      if (wait != FileWait::Waiting) return;
      ++waits;
      if (!c.reader) stopSignal = SIGTERM;
    };
    std::string failure;
    {
      LineWriter writer(ends[1], "NEWUP.BBS", 2, &watcher);
      try {
        writer.PrintText(text, ItemEnd::LineEnd);
        writer.Close();
      } catch (const RunFailure& failed) {
        failure = failed.what();
      }
    }
    stopSignal = 0;
    if (c.reader) {
      reader.join();
      EXPECT_EQ(failure, "") << c.name;
      EXPECT_EQ(received, text + "\r\n") << c.name;
    } else {
      EXPECT_EQ(failure, "'NEWUP.BBS': Interrupted system call") << c.name;
      EXPECT_EQ(waits, 1) << c.name;
    }
    close(ends[0]);
  }
}
#endif

}  // namespace
}  // namespace kestra
