// KESTRA.ERR that cannot be written, and KESTRA.ERR with end-of-file marks.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "faults/bbs_directory.h"

namespace kestra::faults {
namespace {

namespace fs = std::filesystem;

// The failure's own line comes first, then the line that says the error log could not take it.
TEST(ErrorLogFaults, UnwritableErrorLogIsOneMoreLineOnStandardError) {
  // makeErrorLog gets the path of KESTRA.ERR and puts something unwritable there; reason is the
  // system's text for the error that follows. A relative link target resolves from the directory
  // holding the link, so "KESTRA.ERR" leads back to itself. /dev/full opens normally and fails
  // only when written, so that case gets past the open and fails in the write.
  static const struct {
    const char* name;
    std::function<void(const fs::path&)> makeErrorLog;
    const char* reason;
  } cases[] = {
      {"a directory", [](const fs::path& p) { fs::create_directory(p); }, "Is a directory"},
      {"a link into a missing directory",
       [](const fs::path& p) { fs::create_symlink("missing/KESTRA.ERR", p); },
       "No such file or directory"},
      {"a link to itself", [](const fs::path& p) { fs::create_symlink("KESTRA.ERR", p); },
       "Too many levels of symbolic links"},
      {"a link to a full device", [](const fs::path& p) { fs::create_symlink("/dev/full", p); },
       "No space left on device"},
  };
  for (const auto& c : cases) {
    // The second log is missing after the new report has its header and first log's line.
    BbsDirectory bbs;
    bbs.WriteConfiguration("001,002");
    bbs.Write("ACTIVITY.001", kFirstLog);
    c.makeErrorLog(bbs.path() / "KESTRA.ERR");
    const ProcessResult result = bbs.Run();
    EXPECT_EQ(result.exitStatus, 1) << c.name;
    EXPECT_EQ(result.out, "") << c.name;
    EXPECT_EQ(result.err,
              "kestra: KESTRA could not find ACTIVITY.002 (cannot open 'ACTIVITY.002': No such "
              "file or directory)\n"
              "kestra: cannot write the error log: 'KESTRA.ERR': " +
                  std::string(c.reason) + "\n")
        << c.name;
    EXPECT_FALSE(bbs.Exists("NEWUP.BBS")) << c.name;
    // The run had already begun its new report when the second log turned out to be missing, so a
    // partly written file under another name would show up here.
    EXPECT_EQ(bbs.FilesBeside("NEWUP.BBS"), std::vector<std::string>{}) << c.name;
  }
}

TEST(ErrorLogFaults, EndOfFileMarkDecidesWhereTheEntryStarts) {
  // Counted from the end of the file, a mark before junk is byte 41, and two such marks are bytes
  // 41 and 82, both within the last 128. With 127 bytes after it a mark is byte 128, the farthest
  // one inside; with 128 after it, it is byte 129, just outside. In the last case the earlier mark
  // is byte 242.
  const std::string junk(40, 'j');
  static const struct {
    const char* name;
    std::string before;
  } cases[] = {
      {"no mark", kEarlierEntries},
      {"mark as the last byte", kEarlierEntries + "\x1A"},
      {"mark inside the last 128 bytes", kEarlierEntries + "\x1A" + junk},
      {"two marks inside the last 128 bytes", kEarlierEntries + "\x1A" + junk + "\x1A" + junk},
      {"mark as the first of the last 128 bytes", kEarlierEntries + "\x1A" + std::string(127, 'j')},
      {"mark just before the last 128 bytes", kEarlierEntries + "\x1A" + std::string(128, 'j')},
      {"mark far before the end", "\x1A" + kEarlierEntries},
      {"marks before and inside the last 128 bytes",
       kEarlierEntries + "\x1A" + std::string(200, 'j') + "\x1A" + junk},
  };
  for (const auto& c : cases) {
    BbsDirectory bbs;
    bbs.WriteConfiguration("001");
    bbs.Write("KESTRA.ERR", c.before);
    const ProcessResult result = bbs.Run();
    EXPECT_EQ(result.exitStatus, 1) << c.name;
    EXPECT_EQ(CheckOneNewEntry(c.before, bbs.Read("KESTRA.ERR"),
                               "KESTRA could not find ACTIVITY.001", bbs.clock()),
              "")
        << c.name;
  }
}

TEST(ErrorLogFaults, TwoFailedRunsAppendTwoEntriesInOrder) {
  BbsDirectory bbs;
  bbs.WriteConfiguration("001");
  bbs.Write("KESTRA.ERR", kEarlierEntries + "\x1A");
  bbs.Run();
  const std::string afterFirst = bbs.Read("KESTRA.ERR");
  EXPECT_EQ(CheckOneNewEntry(kEarlierEntries + "\x1A", afterFirst,
                             "KESTRA could not find ACTIVITY.001", bbs.clock()),
            "");
  // Without KESTRA.DAT the second run fails for another reason, so its entry cannot pass for a
  // repeat of the first. It is checked against afterFirst, the log as the first run left it.
  fs::remove(bbs.path() / "KESTRA.DAT");
  bbs.Run();
  EXPECT_EQ(
      CheckOneNewEntry(afterFirst, bbs.Read("KESTRA.ERR"), "KESTRA.DAT not found", bbs.clock()),
      "");
}

// With standard error a pipe nobody reads, the failure inside the exit is still no crash.
TEST(ErrorLogFaults, UnwritableErrorLogWithStandardErrorClosed) {
  BbsDirectory bbs;
  bbs.WriteConfiguration("001,002");
  bbs.Write("ACTIVITY.001", kFirstLog);
  // A directory in its place makes the error log fail, and the closed pipe makes standard error
  // fail, so both outlets for the message are gone.
  fs::create_directory(bbs.path() / "KESTRA.ERR");
  const ProcessResult result = bbs.Run(ErrorOutput::ClosedPipe);
  // KestraProcess restores the default SIGPIPE action before exec, and that action ends a process
  // writing to a pipe without a reader. Signal 0 shows that kestra itself prevents this; a killed
  // run would give exit status -1.
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_FALSE(bbs.Exists("NEWUP.BBS"));
}

// Failed runs that overlap take turns at the error log: every entry is kept whole, after the
// earlier ones, and none is written over another.
TEST(ErrorLogFaults, OverlappingFailedRunsKeepEveryEntry) {
  constexpr int kRuns = 200;
  BbsDirectory bbs;
  bbs.WriteConfiguration("001");  // and no ACTIVITY.001
  bbs.Write("KESTRA.ERR", kEarlierEntries);
  bbs.Write("NEWUP.BBS", "report of an earlier run\r\n");
  RunClock clock;
  std::vector<std::unique_ptr<KestraProcess>> runs;
  // All processes start before the first Wait; waiting inside this loop would run them one after
  // another, with no overlap. They are held by pointer because a KestraProcess cannot be copied.
  for (int i = 0; i < kRuns; ++i) runs.push_back(std::make_unique<KestraProcess>(bbs.path()));
  for (auto& run : runs) EXPECT_EQ(run->Wait().exitStatus, 1);
  const std::string log = bbs.Read("KESTRA.ERR");
  ASSERT_TRUE(log.starts_with(kEarlierEntries));
  const std::vector<std::string> lines = clock.ErrorLines("KESTRA could not find ACTIVITY.001");
  const std::string rule = std::string(79, '-') + "\r\n";
  int entries = 0;
  size_t at = kEarlierEntries.size();
  // Each step must find one of the accepted lines and the 81-byte rule at exactly this position,
  // so a gap or a torn entry fails. The ASSERT also ends the loop, since without a match the
  // position would never advance.
  while (at < log.size()) {
    bool whole = false;
    for (const std::string& line : lines) {
      if (log.compare(at, line.size() + rule.size(), line + rule) == 0) {
        at += line.size() + rule.size();
        whole = true;
        break;
      }
    }
    ASSERT_TRUE(whole) << "entry " << entries + 1 << " is not whole: " << log.substr(at, 200);
    ++entries;
  }
  // Whole entries alone do not prove that none was lost: one entry written exactly over another
  // would still read well, but leave a count of 199.
  EXPECT_EQ(entries, kRuns);
  EXPECT_EQ(bbs.Read("NEWUP.BBS"), "report of an earlier run\r\n");
  EXPECT_EQ(bbs.FilesBeside("NEWUP.BBS"), std::vector<std::string>{});
}

}  // namespace
}  // namespace kestra::faults
