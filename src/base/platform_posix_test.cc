// The POSIX side of the platform seam: what only POSIX does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <filesystem>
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

// The walk follows links by their text, name by name, as the kernel would where the rule lets
// it: through directories, along chains, up with "..", and stops where the kernel stops.
TEST(PlatformPosixTest, TheWalkFollowsLinksByTheirText) {
  ScratchDirectory dir;
  const std::filesystem::path& at = dir.path();
  std::filesystem::create_directories(at / "d" / "e");
  dir.Write("d/e/REPORT.BBS", "report");
  std::filesystem::create_symlink("d/", at / "slash");
  std::filesystem::create_symlink("slash/e/../e/REPORT.BBS", at / "first");
  std::filesystem::create_symlink("first", at / "chain");
  std::filesystem::create_symlink("loop2", at / "loop1");
  std::filesystem::create_symlink("loop1", at / "loop2");
  static const struct {
    const char* path;
    WalkOpen how;
    int error;
    const char* place;  // the directory and name reached, relative to the scratch directory
    bool file;          // a file opened there
  } cases[] = {
      {"chain", WalkOpen::ExistingForWriting, 0, "d/e/../e/REPORT.BBS", true},
      {"slash/e/REPORT.BBS", WalkOpen::Look, 0, "d/e/REPORT.BBS", true},
      {"slash/e/NEW.BBS", WalkOpen::ExistingForWriting, 0, "d/e/NEW.BBS", false},
      {"loop1", WalkOpen::ExistingForWriting, ELOOP, "loop1", false},
      {"d/e/REPORT.BBS/x", WalkOpen::ExistingForWriting, ENOTDIR, "d/e/REPORT.BBS/x", false},
      {"d/missing/NEW.BBS", WalkOpen::Write, ENOENT, "d/missing/NEW.BBS", false},
      {"d/e", WalkOpen::ExistingForWriting, EISDIR, "d/e", false},
  };
  for (const auto& c : cases) {
    FilePlace place;
    std::filesystem::path reached;
    std::filesystem::path refused;
    EXPECT_EQ(OpenByWalk(at / c.path, c.how, place, reached, refused), c.error) << c.path;
    EXPECT_TRUE(refused.empty()) << c.path;
    if (c.error == 0) {
      EXPECT_EQ(place.directoryPath / place.name, at / c.place) << c.path;
      EXPECT_EQ(place.file != kNoFile, c.file) << c.path;
      FileInfo info;
      struct stat report = {};
      if (c.file && FileInfoOf(place.file, info) == 0 &&
          ::stat((at / "d/e/REPORT.BBS").c_str(), &report) == 0) {
        EXPECT_EQ(info.identity.file, static_cast<std::uint64_t>(report.st_ino)) << c.path;
      }
    } else if (c.error != ELOOP) {
      EXPECT_EQ(reached, at / c.place) << c.path;
    }
    ClosePlace(place);
  }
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
