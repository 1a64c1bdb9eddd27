/*
 * Drives ChannelTable on files in scratch directories and checks the bytes left there, the state
 * of the file's lock or the text of the failure. The append tests go through a helper that opens,
 * writes and closes with a table of its own, so each line written stands for a complete run.
 * Contents are compared after the channel is closed, since closing writes out the text and gives
 * up the lock.
 */
#include "textio/channel_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "base/run_failure.h"
#include "support/scratch_directory.h"

namespace kestra {
namespace {

using testing::ScratchDirectory;

// The letters repeat every 26 bytes and contain no Ctrl-Z, so a test's marks are the ones it puts
// in, and text shifted by a few bytes compares unequal.
std::string Numbered(size_t size) {
  std::string bytes;
  for (size_t i = 0; i < size; ++i) bytes.push_back(static_cast<char>('a' + i % 26));
  return bytes;
}

void AppendLine(const ScratchDirectory& dir, std::string_view text) {
  ChannelTable channels(dir.path());
  channels.OpenForAppend(kErrorLogChannel, "KESTRA.ERR").PrintText(text, ItemEnd::LineEnd);
  channels.CloseAll();
}

// Text after the append point is overwritten in place, not cut off. With Ctrl-Z at 900 of 1000
// bytes the search starts at 872 and finds it; the five bytes of the new line replace the mark and
// four letters, hence substr(4). With the mark at 800 the search misses it and the line goes to
// the end.
TEST(ChannelTableTest, AppendStartsAtCtrlZInLast128Bytes) {
  static const struct {
    const char* name;
    std::string before;
    std::string after;
  } cases[] = {
      {"missing file", "", "NEW\r\n"},
      {"no ctrl-z", "old\r\n", "old\r\nNEW\r\n"},
      {"ctrl-z last byte", "old\r\n\x1a", "old\r\nNEW\r\n"},
      {"ctrl-z at byte 900 of 1000", Numbered(900) + "\x1a" + Numbered(99),
       Numbered(900) + "NEW\r\n" + Numbered(99).substr(4)},
      {"ctrl-z at byte 800 of 1000 is not searched", Numbered(800) + "\x1a" + Numbered(199),
       Numbered(800) + "\x1a" + Numbered(199) + "NEW\r\n"},
      {"first of two ctrl-z",
       "ab\x1a"
       "cd\x1a"
       "ef",
       "abNEW\r\nf"},
  };
  for (const auto& c : cases) {
    ScratchDirectory dir;
    // An empty before leaves the file out altogether, so that case covers creation by the append
    // itself.
    if (!c.before.empty()) dir.Write("KESTRA.ERR", c.before);
    AppendLine(dir, "NEW");
    EXPECT_EQ(dir.Read("KESTRA.ERR"), c.after) << c.name;
  }
}

TEST(ChannelTableTest, AnAppendHoldsTheFilesLockUntilItIsClosed) {
  ScratchDirectory dir;
  ChannelTable channels(dir.path());
  channels.OpenForAppend(kErrorLogChannel, "KESTRA.ERR").PrintText("entry", ItemEnd::LineEnd);
  platform::FileHandle other = platform::kNoFile;
  ASSERT_EQ(platform::OpenFile(dir.path() / "KESTRA.ERR", platform::OpenMode::Read, other), 0);
  bool locked = false;
  // The second handle is refused although it belongs to the same process: the lock goes with the
  // open file, which is also what lets threads stand for separate runs below.
  EXPECT_EQ(platform::TryLockFile(other, locked), EWOULDBLOCK);
  channels.CloseChannel(kErrorLogChannel);
  EXPECT_EQ(platform::TryLockFile(other, locked), 0);
  EXPECT_TRUE(locked);
  platform::CloseFile(other);
}

TEST(ChannelTableTest, OverlappingAppendsKeepEveryLine) {
  ScratchDirectory dir;
  dir.Write("KESTRA.ERR", "old\r\n\x1a");
  constexpr int kWriters = 8;
  constexpr int kLines = 50;
  std::vector<std::thread> writers;
  writers.reserve(kWriters);
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&dir, w] {
      for (int i = 0; i < kLines; ++i) {
        AppendLine(dir, "writer " + std::to_string(w) + " line " + std::to_string(i));
      }
    });
  }
  for (std::thread& writer : writers) writer.join();
  const std::string log = dir.Read("KESTRA.ERR");
  ASSERT_TRUE(log.starts_with("old\r\n"));
  std::vector<std::string> lines;
  // Starts at 5, just past "old\r\n", where the Ctrl-Z stood. The first append must have replaced
  // it, or it would turn up in a line and spoil the comparison.
  for (size_t at = 5, end; (end = log.find("\r\n", at)) != std::string::npos; at = end + 2) {
    lines.push_back(log.substr(at, end - at));
  }
  std::vector<std::string> expected;
  for (int w = 0; w < kWriters; ++w) {
    for (int i = 0; i < kLines; ++i) {
      expected.push_back("writer " + std::to_string(w) + " line " + std::to_string(i));
    }
  }
  // The writers take turns in no fixed order, so both lists of 400 lines are sorted; a lost,
  // doubled or torn line still shows.
  std::sort(lines.begin(), lines.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(lines, expected);
  EXPECT_TRUE(log.ends_with("\r\n"));
}

TEST(ChannelTableTest, OutputEmptiesAnEarlierFile) {
  ScratchDirectory dir;
  dir.Write("NEWUP.BBS", std::string(5000, 'x'));
  ChannelTable channels(dir.path());
  // Nothing is printed, so the empty result comes from the opening itself.
  channels.OpenForOutput(kReportChannel, "NEWUP.BBS");
  channels.CloseChannel(kReportChannel);
  EXPECT_EQ(dir.Read("NEWUP.BBS"), "");
}

// The cases share one table, and their order matters: the last leaves channel 2 open, which would
// make the missing directory case fail with another reason.
TEST(ChannelTableTest, RefusedOpensNameTheFileAndReason) {
  ScratchDirectory dir;
  dir.Write("ACTIVITY.BBS", "log\r\n");
  std::filesystem::create_directory(dir.path() / "ACTIVITY.DIR");
  ChannelTable channels(dir.path());
  static const struct {
    const char* name;
    std::function<void(ChannelTable&)> open;
    const char* message;
  } cases[] = {
      {"missing", [](ChannelTable& c) { c.OpenForInput(1, "ACTIVITY.001"); },
       "'ACTIVITY.001': No such file or directory"},
      {"directory", [](ChannelTable& c) { c.OpenForInput(1, "ACTIVITY.DIR"); },
       "'ACTIVITY.DIR': Is a directory"},
      {"missing directory", [](ChannelTable& c) { c.OpenForOutput(2, "NO\\SUCH\\NEWUP.BBS"); },
       "'NO\\SUCH\\NEWUP.BBS': No such file or directory"},
      {"already open",
       [](ChannelTable& c) {
         c.OpenForOutput(2, "ACTIVITY.BBS");
         // The lower-case name reaches the same file, and the clash is found by file identity, not
         // by spelling. The message keeps the spelling asked for.
         c.OpenForInput(1, "activity.bbs");
       },
       "'activity.bbs': file already open"},
  };
  for (const auto& c : cases) {
    try {
      c.open(channels);
      ADD_FAILURE() << c.name << ": opened";
    } catch (const RunFailure& failure) {
      EXPECT_STREQ(failure.what(), c.message) << c.name;
    }
  }
  EXPECT_FALSE(channels.IsOpen(1));
  channels.CloseAll();
}

}  // namespace
}  // namespace kestra
