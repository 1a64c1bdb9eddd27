/*
 * Checks, against real files in a scratch directory, that a replaced file changes only once its
 * new version is complete, and that its name, links and permission bits survive. Two tests call
 * the name checks of ReplacementFile directly; the others go through a ChannelTable, where
 * OpenForReplacement starts the temporary file, CloseChannel puts it in place, and AbandonChannel
 * or the table's destruction drops it. Besides the target's contents they compare the directory's
 * whole list of names, so a stray temporary file fails them too. Those lists are compared in
 * order, so expected names have to be in sorted order as well. Tests that need POSIX links, pipes
 * or permission bits are skipped on Windows.
 */
#include "textio/replacement_file.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/run_failure.h"
#include "support/scratch_directory.h"
#include "textio/channel_table.h"

namespace kestra {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDirectory;
using Names = std::vector<std::string>;

// Writes text as the whole new version of name through a table on dir, up to the close.
[[maybe_unused]] void Replace(const ScratchDirectory& dir, std::string_view name,
                              std::string_view text) {
  ChannelTable channels(dir.path());
  channels.OpenForReplacement(kReportChannel, name).PrintText(text, ItemEnd::LineEnd);
  channels.CloseChannel(kReportChannel);
}

// The names of dir that are temporary files of name.
Names TemporaryFiles(const ScratchDirectory& dir, const std::string& name,
                     std::string_view under = {}) {
  Names found;
  // The entries come from the directory under, but name is a bare file name: IsTemporaryName
  // compares names without their directories.
  for (const std::string& entry : dir.Names(under)) {
    if (ReplacementFile::IsTemporaryName(entry, name)) found.push_back(entry);
  }
  return found;
}

TEST(ReplacementFileTest, TemporaryNames) {
  static const struct {
    const char* name;
    bool temporary;
  } cases[] = {
      {"NEWUP.BBS.kestra-0123456789ab.tmp", true},
      {"NEWUP.BBS.kestra-x.tmp", false},
      {"NEWUP.BBS.kestra-0123456789AB.tmp", false},
      {"NEWUP.BBS.kestra-0123456789abc.tmp", false},
      {"NEWUP.BBS.kestra-.tmp", false},
      {"NEWUP.BBS", false},
      {"NEWUP.BBS.tmp", false},
      {"newup.bbs.kestra-0123456789ab.tmp", false},
      {"OTHER.BBS.kestra-0123456789ab.tmp", false},
      {"NEWUP.BBS.kestra-0123456789ab.tmp~", false},
      {"XNEWUP.BBS.kestra-0123456789ab.tmp", false},
  };
  // The length is compared first, so a token of 1, 13 or no digits and a trailing "~" fail there.
  // The "newup.bbs" and "OTHER.BBS" names have the right length, 9 + 8 + 12 + 4 = 33, and fail on
  // their start; "0123456789AB" passes both and fails only because token digits are lower case.
  for (const auto& c : cases) {
    EXPECT_EQ(ReplacementFile::IsTemporaryName(c.name, "NEWUP.BBS"), c.temporary) << c.name;
  }
  // A long name lends only its first 32 characters.
  const std::string token = ".kestra-0123456789ab.tmp";
  static const struct {
    std::string target;
    std::string name;
    bool temporary;
  } longCases[] = {
      {std::string(240, 'N'), std::string(32, 'N') + token, true},
      {std::string(240, 'N'), std::string(240, 'N') + token, false},
      {std::string(240, 'N'), std::string(31, 'N') + token, false},
  };
  // The second name repeats the target whole and is far too long; the third has 31 characters
  // before the token and is one short of what a 240-character target requires.
  for (const auto& c : longCases) {
    EXPECT_EQ(ReplacementFile::IsTemporaryName(c.name, c.target), c.temporary) << c.name;
  }
  // Nor is a character cut in two: a name's own units are UTF-16 on Windows, bytes elsewhere.
#ifdef _WIN32
  const std::wstring inside = L"\U0001F600";  // two units
  const std::wstring wideToken(token.begin(), token.end());
  // The cut at 32 would fall between the two units of the pair in the first row, so it moves back
  // to 31. In the second row the pair fills units 30 and 31, the cut falls before "X", and the
  // pair is kept whole.
  const fs::path cuts[][2] = {
      {std::wstring(31, L'N') + inside + L"X.BBS", std::wstring(31, L'N') + wideToken},
      {std::wstring(30, L'N') + inside + L"X.BBS", std::wstring(30, L'N') + inside + wideToken},
  };
#else
  const std::string inside = "\xC3\xA9";  // two bytes
  // In the first row byte 32 is 0xA9, a continuation byte, so the cut moves back to 31 and drops
  // the whole character. In the second row the character fills bytes 30 and 31, byte 32 is "X",
  // and the cut stays at 32.
  const fs::path cuts[][2] = {
      {std::string(31, 'N') + inside + "X.BBS", std::string(31, 'N') + token},
      {std::string(30, 'N') + inside + "X.BBS", std::string(30, 'N') + inside + token},
  };
#endif
  for (const auto& cut : cuts) {
    EXPECT_TRUE(ReplacementFile::IsTemporaryName(cut[1], cut[0])) << cut[1];
  }
}

// A complete file's name carries the number of the file it is to be copied over; it is no
// temporary name, so no sweep takes it.
TEST(ReplacementFileTest, CompleteNames) {
  static const struct {
    std::string name;
    bool complete;
  } cases[] = {
      {"NEWUP.BBS.kestra-0123456789ab.1835017.done", true},
      {"NEWUP.BBS.kestra-0123456789ab.1835018.done", false},
      {"NEWUP.BBS.kestra-0123456789ab.01835017.done", false},
      {"NEWUP.BBS.kestra-0123456789ab.1835017.tmp", false},
      {"NEWUP.BBS.kestra-0123456789ab.1835017.done~", false},
      {"NEWUP.BBS.kestra-0123456789AB.1835017.done", false},
      {"OTHER.BBS.kestra-0123456789ab.1835017.done", false},
      {std::string(32, 'N') + ".kestra-0123456789ab.1835017.done", false},
  };
  // The file number is matched as decimal text, so 1835018 fails on one digit and 01835017 on its
  // extra zero, though that is the same number.
  for (const auto& c : cases) {
    EXPECT_EQ(ReplacementFile::IsCompleteName(c.name, "NEWUP.BBS", 1835017), c.complete) << c.name;
    // This holds for the row ending in ".tmp" too: ".1835017" makes it 8 characters longer than a
    // temporary name may be.
    EXPECT_FALSE(ReplacementFile::IsTemporaryName(c.name, "NEWUP.BBS")) << c.name;
  }
  EXPECT_TRUE(ReplacementFile::IsCompleteName(
      std::string(32, 'N') + ".kestra-0123456789ab.7.done", std::string(240, 'N'), 7));
}

TEST(ReplacementFileTest, TheFileChangesOnlyWhenTheChannelIsClosed) {
  ScratchDirectory dir;
  dir.Write("NEWUP.BBS", "old report\r\n");
  ChannelTable channels(dir.path());
  LineWriter& writer = channels.OpenForReplacement(kReportChannel, "NEWUP.BBS");
  writer.PrintText(std::string(100000, 'x'), ItemEnd::LineEnd);  // more than one buffer
  EXPECT_EQ(dir.Read("NEWUP.BBS"), "old report\r\n");
  const Names temporary = TemporaryFiles(dir, "NEWUP.BBS");
  ASSERT_EQ(temporary.size(), 1u);
  // The target's name is the beginning of the temporary one, so it sorts first.
  EXPECT_EQ(dir.Names(), (Names{"NEWUP.BBS", temporary[0]}));
  channels.CloseChannel(kReportChannel);
  EXPECT_EQ(dir.Read("NEWUP.BBS"), std::string(100000, 'x') + "\r\n");
  EXPECT_EQ(dir.Names(), Names{"NEWUP.BBS"});
}

TEST(ReplacementFileTest, AnAbandonedOrUnclosedReplacementLeavesTheFileAsItWas) {
  static const struct {
    const char* name;
    bool earlier;  // an earlier file to keep
    bool abandon;  // AbandonChannel, else the table is destroyed with the channel open
  } cases[] = {
      {"abandoned, earlier file", true, true},
      {"abandoned, no earlier file", false, true},
      {"table destroyed, earlier file", true, false},
      {"table destroyed, no earlier file", false, false},
  };
  for (const auto& c : cases) {
    ScratchDirectory dir;
    if (c.earlier) dir.Write("NEWUP.BBS", "old report\r\n");
    {
      // The inner block destroys the table before the directory is looked at; in the rows that do
      // not abandon, that destruction is what is being tested.
      ChannelTable channels(dir.path());
      channels.OpenForReplacement(kReportChannel, "NEWUP.BBS")
          .PrintText(std::string(100000, 'x'), ItemEnd::LineEnd);
      if (c.abandon) {
        channels.AbandonChannel(kReportChannel);
        EXPECT_FALSE(channels.IsOpen(kReportChannel)) << c.name;
      }
    }
    if (c.earlier) {
      EXPECT_EQ(dir.Read("NEWUP.BBS"), "old report\r\n") << c.name;
      EXPECT_EQ(dir.Names(), Names{"NEWUP.BBS"}) << c.name;
    } else {
      EXPECT_EQ(dir.Names(), Names{}) << c.name;
    }
  }
}

TEST(ReplacementFileTest, ALinkStaysALinkAndItsTargetIsReplaced) {
#ifdef _WIN32
  GTEST_SKIP() << "links, pipes and permission bits as POSIX has them";
#else
  ScratchDirectory dir;
  fs::create_directories(dir.path() / "display" / "real");
  dir.Write("display/real/NEWUP.BBS", "old report\r\n");
  // A chain of two links, each relative to its own directory, the second one in display.
  fs::create_symlink("display/LINK.BBS", dir.path() / "NEWUP.BBS");
  // Taken from display, this ends at display/real/NEWUP.BBS. Taken from the scratch directory it
  // would name real/NEWUP.BBS, which does not exist.
  fs::create_symlink("real/NEWUP.BBS", dir.path() / "display" / "LINK.BBS");
  Replace(dir, "NEWUP.BBS", "new report");
  EXPECT_EQ(fs::read_symlink(dir.path() / "NEWUP.BBS"), "display/LINK.BBS");
  EXPECT_EQ(fs::read_symlink(dir.path() / "display" / "LINK.BBS"), "real/NEWUP.BBS");
  EXPECT_EQ(dir.Read("display/real/NEWUP.BBS"), "new report\r\n");
  // The temporary file belongs beside the file at the end of the chain, so this directory is
  // checked for leftovers as well as the one holding the first link.
  EXPECT_EQ(dir.Names("display/real"), Names{"NEWUP.BBS"});
  EXPECT_EQ(dir.Names(), (Names{"NEWUP.BBS", "display"}));

  // A dangling link gets its target.
  fs::create_symlink("display/real/MISSING.BBS", dir.path() / "DANGLING.BBS");
  Replace(dir, "DANGLING.BBS", "first report");
  // symlink_status looks at the link itself; status would follow it and report the new regular
  // file.
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.path() / "DANGLING.BBS")));
  EXPECT_EQ(dir.Read("display/real/MISSING.BBS"), "first report\r\n");
  EXPECT_EQ(dir.Names("display/real"), (Names{"MISSING.BBS", "NEWUP.BBS"}));
#endif
}

TEST(ReplacementFileTest, ALinkLoopIsRefused) {
#ifdef _WIN32
  GTEST_SKIP() << "links, pipes and permission bits as POSIX has them";
#else
  ScratchDirectory dir;
  // The link names itself, so following it gives the same path each time and only the limit on
  // links ends the walk.
  fs::create_symlink("NEWUP.BBS", dir.path() / "NEWUP.BBS");
  ChannelTable channels(dir.path());
  try {
    channels.OpenForReplacement(kReportChannel, "NEWUP.BBS");
    ADD_FAILURE() << "opened";
  } catch (const RunFailure& failure) {
    EXPECT_STREQ(failure.what(), "'NEWUP.BBS': Too many levels of symbolic links");
  }
#endif
}

TEST(ReplacementFileTest, PermissionBitsOfTheEarlierFileAreKept) {
#ifdef _WIN32
  GTEST_SKIP() << "links, pipes and permission bits as POSIX has them";
#else
  // Under the common umask 022 a new file would get 0644, which is none of these, so the bits must
  // come from the earlier file.
  for (const fs::perms bits : {fs::perms(0640), fs::perms(0604), fs::perms(0755)}) {
    ScratchDirectory dir;
    dir.Write("NEWUP.BBS", "old report\r\n");
    fs::permissions(dir.path() / "NEWUP.BBS", bits);
    Replace(dir, "NEWUP.BBS", "new report");
    EXPECT_EQ(fs::status(dir.path() / "NEWUP.BBS").permissions(), bits) << static_cast<int>(bits);
    EXPECT_EQ(dir.Read("NEWUP.BBS"), "new report\r\n");
  }
  // A new file gets the usual default: read and write for all, less the umask.
  ScratchDirectory dir;
  // umask can be read only by setting it, so the second call puts the old value back at once.
  const mode_t mask = umask(022);
  umask(mask);
  Replace(dir, "NEWUP.BBS", "new report");
  EXPECT_EQ(fs::status(dir.path() / "NEWUP.BBS").permissions(), fs::perms(0666 & ~mask));
#endif
}

TEST(ReplacementFileTest, AnEarlierFileTheRunMayNotWriteIsRefusedAsBefore) {
#ifdef _WIN32
  GTEST_SKIP() << "links, pipes and permission bits as POSIX has them";
#else
  // Root passes permission checks, so the refusal could not be seen.
  if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
  ScratchDirectory dir;
  dir.Write("NEWUP.BBS", "old report\r\n");
  // A rename needs write permission on the directory, not on the file, so it would succeed here;
  // the refusal has to come from the file's own bits.
  fs::permissions(dir.path() / "NEWUP.BBS", fs::perms(0444));
  ChannelTable channels(dir.path());
  try {
    channels.OpenForReplacement(kReportChannel, "NEWUP.BBS");
    ADD_FAILURE() << "opened";
  } catch (const RunFailure& failure) {
    EXPECT_STREQ(failure.what(), "'NEWUP.BBS': Permission denied");
  }
  EXPECT_EQ(dir.Names(), Names{"NEWUP.BBS"});
#endif
}

TEST(ReplacementFileTest, AFileThatIsNoPlainFileIsWrittenInPlace) {
#ifdef _WIN32
  GTEST_SKIP() << "links, pipes and permission bits as POSIX has them";
#else
  ScratchDirectory dir;
  const fs::path pipe = dir.path() / "NEWUP.BBS";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
  std::string received;
  // Opening a pipe for writing waits for a reader, and 200000 bytes are more than a pipe usually
  // holds, so the reader must run alongside Replace. It ends when the writing side closes, and
  // received may be read only after the join.
  std::thread reader([&] {
    std::ifstream in(pipe, std::ios::binary);
    received.assign(std::istreambuf_iterator<char>(in), {});
  });
  Replace(dir, "NEWUP.BBS", std::string(200000, 'p'));
  reader.join();
  EXPECT_EQ(received, std::string(200000, 'p') + "\r\n");
  // A rename would have put a regular file where the pipe was.
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(pipe)));
  EXPECT_EQ(dir.Names(), Names{"NEWUP.BBS"});

  fs::create_symlink("/dev/null", dir.path() / "NULL.BBS");
  Replace(dir, "NULL.BBS", "gone");
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.path() / "NULL.BBS")));
#endif
}

TEST(ReplacementFileTest, LeftoversOfDeadRunsAreRemovedAndThoseOfLiveRunsKept) {
  ScratchDirectory dir;
  dir.Write("NEWUP.BBS", "old report\r\n");
  // Each is kept for its own reason: the first will be locked, the second has no token, and the
  // third belongs to another target.
  const Names kept = {"NEWUP.BBS.kestra-11111111aaaa.tmp", "NEWUP.BBS.tmp",
                      "OTHER.BBS.kestra-00000000dead.tmp"};
  for (const std::string& name : kept) dir.Write(name, "kept");
  dir.Write("NEWUP.BBS.kestra-00000000dead.tmp", "left by a run that was killed");
  // A run still writing holds its file's lock.
  platform::FileHandle live = platform::kNoFile;
  // Both "runs" live in this one process, so the test relies on a lock held through one handle
  // keeping out another handle of the same process.
  ASSERT_EQ(platform::OpenFile(dir.path() / kept[0], platform::OpenMode::Read, live), 0);
  bool locked = false;
  ASSERT_EQ(platform::LockFile(live, locked), 0);
  ASSERT_TRUE(locked);

  ChannelTable channels(dir.path());
  channels.OpenForReplacement(kReportChannel, "NEWUP.BBS").PrintText("new", ItemEnd::LineEnd);
  Names expected = kept;
  expected.push_back("NEWUP.BBS");
  const Names temporary = TemporaryFiles(dir, "NEWUP.BBS");
  ASSERT_EQ(temporary.size(), 2u);  // the live one and this run's own
  // Tokens differ from run to run, so this run's file may sort before or after the locked one;
  // whichever is not kept[0] is its own.
  expected.push_back(temporary[0] == kept[0] ? temporary[1] : temporary[0]);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(dir.Names(), expected);

  // While this run writes, another one does not take its file for a leftover.
  {
    ChannelTable other(dir.path());
    other.OpenForReplacement(kReportChannel, "NEWUP.BBS");
    // The locked file, the one channels is writing and the one just opened. The last goes when
    // other is destroyed at the end of the block, without a close.
    EXPECT_EQ(TemporaryFiles(dir, "NEWUP.BBS").size(), 3u);
  }
  channels.CloseChannel(kReportChannel);
  // The unlocked file still stays on the disk, as leftovers are swept only when a replacement is
  // created; so after includes kept[0].
  platform::CloseFile(live);
  EXPECT_EQ(dir.Read("NEWUP.BBS"), "new\r\n");
  Names after = kept;
  after.push_back("NEWUP.BBS");
  std::sort(after.begin(), after.end());
  EXPECT_EQ(dir.Names(), after);
}

TEST(ReplacementFileTest, DeviceNamesAreRefusedOnWindowsBeforeAnythingIsWritten) {
  if (!platform::kFileNamesIgnoreCase) GTEST_SKIP() << "the device names are Windows's";
  ScratchDirectory dir;
  ChannelTable channels(dir.path());
  // An extension or lower case does not stop a name from meaning a device.
  for (const char* name : {"NUL.BBS", "con.bbs", "AUX.BBS", "PRN.BBS", "COM1.BBS", "lpt9.bbs"}) {
    try {
      channels.OpenForReplacement(kReportChannel, name);
      ADD_FAILURE() << name << ": opened";
    } catch (const RunFailure& failure) {
      EXPECT_EQ(failure.what(), "'" + std::string(name) + "': a device name on Windows, not a file")
          << name;
    }
    EXPECT_FALSE(channels.IsOpen(kReportChannel)) << name;
  }
  EXPECT_EQ(dir.Names(), Names{});
}

TEST(ReplacementFileTest, RefusedReplacementsNameTheFileAndReason) {
  ScratchDirectory dir;
  fs::create_directory(dir.path() / "NEWUP.BBS");
  ChannelTable channels(dir.path());
  static const struct {
    const char* name;
    const char* file;
    const char* message;
  } cases[] = {
      {"missing directory", "NO\\SUCH\\NEWUP.BBS",
       "'NO\\SUCH\\NEWUP.BBS': No such file or directory"},
      {"a directory", "newup.bbs", "'newup.bbs': Is a directory"},
  };
  // The second name finds the directory although its case differs, and both messages give the name
  // as it was asked for, backslashes and case included.
  for (const auto& c : cases) {
    try {
      channels.OpenForReplacement(kReportChannel, c.file);
      ADD_FAILURE() << c.name << ": opened";
    } catch (const RunFailure& failure) {
      EXPECT_STREQ(failure.what(), c.message) << c.name;
    }
    EXPECT_FALSE(channels.IsOpen(kReportChannel)) << c.name;
  }
  // Neither refusal may leave a temporary file behind or disturb the directory that is in the way.
  EXPECT_EQ(dir.Names(), Names{"NEWUP.BBS"});
}

}  // namespace
}  // namespace kestra
