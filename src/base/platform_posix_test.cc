// The POSIX side of the platform seam: what only POSIX does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "base/platform.h"
#include "support/scratch_directory.h"

namespace kestra::platform {
namespace {

using kestra::testing::ScratchDirectory;

// A name's bytes are the file's name as they are, whatever their values, and come back so.
TEST(PlatformPosixTest, DosNamesAreTheirBytes) {
  std::string every;
  for (int byte = 1; byte < 256; ++byte) {
    if (byte != '/') every += static_cast<char>(byte);
  }
  for (const std::string& name : {std::string("NEWUP.BBS"), std::string("\x8A\x82T\xE9.BBS"),
                                  std::string("DISPLAY\\NEWUP"), every}) {
    EXPECT_EQ(PathOfDosName(name).native(), name);
    EXPECT_EQ(DosNameOfPath(PathOfDosName(name)), name);
  }
}

// The BBS may have the report open while the run replaces it: its descriptor keeps the old
// file, and the name is the new report.
TEST(PlatformPosixTest, RenameOverAReportHeldOpenLeavesTheHolderTheOldFile) {
  ScratchDirectory dir;
  dir.Write("NEWUP.BBS", "old report\r\n");
  dir.Write("NEWUP.TMP", "new report\r\n");
  const int holder = ::open((dir.path() / "NEWUP.BBS").c_str(), O_RDONLY);
  ASSERT_GE(holder, 0);
  EXPECT_EQ(RenameOver(dir.path() / "NEWUP.TMP", dir.path() / "NEWUP.BBS"), 0);
  EXPECT_EQ(dir.Read("NEWUP.BBS"), "new report\r\n");
  char bytes[32] = {};
  EXPECT_EQ(::read(holder, bytes, sizeof bytes), 12);
  EXPECT_EQ(std::string(bytes), "old report\r\n");
  ::close(holder);
}

TEST(PlatformPosixTest, TheLockKeepsOutOtherLockers) {
  ScratchDirectory dir;
  dir.Write("KESTRA.ERR", "");
  FileHandle file = kNoFile;
  ASSERT_EQ(OpenFile(dir.path() / "KESTRA.ERR", OpenMode::ReadWrite, file), 0);
  bool locked = false;
  ASSERT_EQ(LockFile(file, locked), 0);
  EXPECT_TRUE(locked);
  const int other = ::open((dir.path() / "KESTRA.ERR").c_str(), O_RDWR);
  ASSERT_GE(other, 0);
  EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), -1);
  EXPECT_EQ(errno, EWOULDBLOCK);
  EXPECT_EQ(CloseFile(file), 0);
  EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0) << "the lock outlived its file";
  ::close(other);
}

std::sig_atomic_t volatile stopReceived = 0;
void ReceiveStop(int stop) { stopReceived = stop; }

TEST(PlatformPosixTest, EachStopSignalReachesTheReceiverWithItsNumber) {
  static const struct {
    int signal;
    int stop;
  } cases[] = {{SIGINT, kStopInterrupt}, {SIGTERM, kStopTerminate}, {SIGHUP, kStopHangUp}};
  RouteStopRequests(ReceiveStop);
  for (const auto& c : cases) {
    stopReceived = 0;
    ASSERT_EQ(std::raise(c.signal), 0);
    EXPECT_EQ(stopReceived, c.stop) << "signal " << c.signal;
  }
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, SIG_DFL);
  std::signal(SIGPIPE, SIG_DFL);
}

}  // namespace
}  // namespace kestra::platform
