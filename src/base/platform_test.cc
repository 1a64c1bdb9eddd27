// The platform seam, the same on both sides: renaming over a file, the lock and its wait, and
// failures as <cerrno> codes.
#include "base/platform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>

#include "support/scratch_directory.h"

namespace kestra::platform {
namespace {

using kestra::testing::ScratchDirectory;

// The whole file through the seam, or the code of the first failure as "error N".
std::string ReadThrough(FileHandle file) {
  std::string bytes;
  char block[64];
  // A read may return less than a block, so only a read of 0 bytes ends the loop.
  for (;;) {
    std::size_t got = 0;
    if (const int error = ReadFile(file, block, sizeof block, got)) {
      return "error " + std::to_string(error);
    }
    if (got == 0) return bytes;
    bytes.append(block, got);
  }
}

TEST(PlatformTest, RenameOverReplacesTheTargetWhole) {
  static const struct {
    const char* name;
    bool targetExists;
  } cases[] = {{"over an existing report", true}, {"onto a new name", false}};
  for (const auto& c : cases) {
    ScratchDirectory dir;
    dir.Write("NEWUP.TMP", "new report\r\n");
    // The old text is the longer one, so a tail of it would show if the target were overwritten in
    // place.
    if (c.targetExists) dir.Write("NEWUP.BBS", "old report, longer than the new one\r\n");
    EXPECT_EQ(RenameOver(dir.path() / "NEWUP.TMP", dir.path() / "NEWUP.BBS"), 0) << c.name;
    EXPECT_EQ(dir.Read("NEWUP.BBS"), "new report\r\n") << c.name;
    EXPECT_FALSE(dir.Exists("NEWUP.TMP")) << c.name;
  }
}

TEST(PlatformTest, RenameOverFromAMissingFileLeavesTheTarget) {
  ScratchDirectory dir;
  dir.Write("NEWUP.BBS", "old report\r\n");
  // NEWUP.TMP was never written, so the rename has no source and must fail before it touches the
  // target.
  EXPECT_EQ(RenameOver(dir.path() / "NEWUP.TMP", dir.path() / "NEWUP.BBS"), ENOENT);
  EXPECT_EQ(dir.Read("NEWUP.BBS"), "old report\r\n");
  EXPECT_EQ(ErrorText(ENOENT), "No such file or directory");
}

// A finished copy's file is removed while its run still holds it open and locked; the name
// is gone once that run lets go of it (at once on POSIX).
TEST(PlatformTest, RemoveOnDiskInRemovesAnOpenFile) {
  ScratchDirectory dir;
  dir.Write("NEWUP.DONE", "new report\r\n");
  FilePlace place;
  std::filesystem::path reached;
  std::filesystem::path refused;
  ASSERT_EQ(OpenByWalk(dir.path() / "NEWUP.DONE", WalkOpen::Look, place, reached, refused), 0);
  FileHandle file = kNoFile;
  ASSERT_EQ(OpenFileIn(place, "NEWUP.DONE", OpenMode::Read, file), 0);
  EXPECT_EQ(RemoveOnDiskIn(place, "NEWUP.DONE"), 0);
  CloseFile(file);
  ClosePlace(place);
  EXPECT_FALSE(dir.Exists("NEWUP.DONE"));
  ASSERT_EQ(OpenByWalk(dir.path() / "NEWUP.DONE", WalkOpen::Look, place, reached, refused), 0);
  EXPECT_EQ(RemoveOnDiskIn(place, "NEWUP.DONE"), ENOENT);
  ClosePlace(place);
}

TEST(PlatformTest, OpenFileReportsMissingFilesAndDirectories) {
  ScratchDirectory dir;
  static const struct {
    const char* name;
    const char* path;
    OpenMode mode;
  } cases[] = {
      {"a missing file", "MISSING.001", OpenMode::Read},
      {"a missing directory", "NODIR/NEWUP.BBS", OpenMode::Write},
  };
  for (const auto& c : cases) {
    FileHandle file = kNoFile;
    EXPECT_EQ(OpenFile(dir.path() / c.path, c.mode, file), ENOENT) << c.name;
  }
}

TEST(PlatformTest, AFileOpenedForWritingReadsBackWhatWasWritten) {
  ScratchDirectory dir;
  dir.Write("KESTRA.ERR", "earlier entry\r\n");
  FileHandle file = kNoFile;
  ASSERT_EQ(OpenFile(dir.path() / "KESTRA.ERR", OpenMode::ReadWrite, file), 0);
  // "earlier " is 8 bytes, so the write covers bytes 8 to 12, the word "entry". That the first 8
  // survive shows that ReadWrite did not shorten the file on opening.
  EXPECT_EQ(SeekFile(file, 8), 0);
  std::size_t wrote = 0;
  EXPECT_EQ(WriteFile(file, "ENTRY", 5, wrote), 0);
  EXPECT_EQ(wrote, 5u);
  EXPECT_EQ(SyncFile(file), 0);
  // Cutting the 15 bytes to 13 takes off the CR LF.
  EXPECT_EQ(TruncateFile(file, 13), 0);
  // The write left the position at 13, the new end, where a read would return nothing.
  EXPECT_EQ(SeekFile(file, 0), 0);
  EXPECT_EQ(ReadThrough(file), "earlier ENTRY");
  FileInfo info;
  EXPECT_EQ(FileInfoOf(file, info), 0);
  EXPECT_TRUE(info.isRegular);
  EXPECT_FALSE(info.isDirectory);
  EXPECT_EQ(info.size, 13u);
  EXPECT_EQ(CloseFile(file), 0);
}

TEST(PlatformTest, ADirectoryOpensAndSaysItIsOne) {
  ScratchDirectory dir;
  FileHandle file = kNoFile;
  // The open itself succeeds, so a caller has to ask FileInfoOf to tell a directory from a file.
  ASSERT_EQ(OpenFile(dir.path(), OpenMode::Read, file), 0);
  FileInfo info;
  EXPECT_EQ(FileInfoOf(file, info), 0);
  EXPECT_TRUE(info.isDirectory);
  EXPECT_FALSE(info.isRegular);
  EXPECT_EQ(CloseFile(file), 0);
}

// A second handle's lock on the same file waits until the first handle is closed, then holds.
TEST(PlatformTest, ASecondLockWaitsForTheFirstToBeClosed) {
  ScratchDirectory dir;
  dir.Write("KESTRA.ERR", "");
  const auto path = dir.path() / "KESTRA.ERR";
  FileHandle first = kNoFile;
  FileHandle second = kNoFile;
  ASSERT_EQ(OpenFile(path, OpenMode::ReadWrite, first), 0);
  // The file is opened a second time on purpose: a handle from DuplicateFile would share the first
  // one's lock and never wait.
  ASSERT_EQ(OpenFile(path, OpenMode::ReadWrite, second), 0);
  bool locked = false;
  ASSERT_EQ(LockFile(first, locked), 0);
  ASSERT_TRUE(locked);

  std::atomic<bool> waiterStarted = false;
  // Atomic because this thread polls it while the waiter runs. The plain variables below are
  // written by the waiter and read here only after the join, which orders the accesses.
  std::atomic<bool> secondReturned = false;
  bool secondLocked = false;
  // Starts at -1, which is neither success nor an error code, so a result that was never stored
  // cannot pass for 0.
  int secondResult = -1;
  std::thread waiter([&] {
    waiterStarted = true;
    secondResult = LockFile(second, secondLocked);
    secondReturned = true;
  });
  while (!waiterStarted) std::this_thread::yield();
  // However long the waiter is given, it cannot hold the lock while the first handle does.
  for (int i = 0; i < 10000 && !secondReturned; ++i) std::this_thread::yield();
  EXPECT_FALSE(secondReturned) << "the second lock was taken while the first was held";
  // Closing is what releases the lock. It has to come before the join, or the waiter would never
  // return and the test would hang.
  EXPECT_EQ(CloseFile(first), 0);
  waiter.join();
  EXPECT_EQ(secondResult, 0);
  EXPECT_TRUE(secondLocked);
  EXPECT_EQ(CloseFile(second), 0);
}

}  // namespace
}  // namespace kestra::platform
