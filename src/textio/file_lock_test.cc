/*
 * Opens one scratch file twice and lets the two handles compete: the second is refused, at the end
 * of its wait and on a direct try, until the first is closed.
 */
#include "textio/file_lock.h"

#include <gtest/gtest.h>

#include "support/scratch_directory.h"

namespace kestra {
namespace {

platform::FileHandle Open(const testing::ScratchDirectory& dir) {
  platform::FileHandle file = platform::kNoFile;
  EXPECT_EQ(platform::OpenFile(dir.path() / "KESTRA.ERR", platform::OpenMode::ReadWrite, file), 0);
  return file;
}

TEST(FileLockTest, OneHolderAtATimeUntilItClosesTheFile) {
  testing::ScratchDirectory dir;
  const platform::FileHandle first = Open(dir);
  const platform::FileHandle second = Open(dir);
  EXPECT_EQ(LockFileWithin(first, std::chrono::milliseconds(0)), LockTaken::Held);
  EXPECT_EQ(LockFileWithin(second, std::chrono::milliseconds(20)), LockTaken::HeldByOther);
  // Starts as true so that the check below shows the refused try cleared it.
  bool locked = true;
  EXPECT_EQ(platform::TryLockFile(second, locked), EWOULDBLOCK);
  EXPECT_FALSE(locked);
  platform::CloseFile(first);
  EXPECT_EQ(LockFileWithin(second, std::chrono::milliseconds(0)), LockTaken::Held);
  platform::CloseFile(second);
}

}  // namespace
}  // namespace kestra
