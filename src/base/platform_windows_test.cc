// The Windows side of the platform seam: a report held open the way the BBS holds it, the lock
// against other lockers and on handles without locks, and the console control handler.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/console_control.h"
#include "base/cp437.h"
#include "base/platform.h"
#include "support/scratch_directory.h"

namespace kestra::platform {
namespace {

using kestra::testing::ScratchDirectory;

// Opened as a DOS program or the BBS opens a file: others may read and write it, not delete it.
HANDLE OpenAsTheBbsDoes(const std::filesystem::path& path) {
  return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A DOS name's bytes are in the console's OEM code page; where that is code page 437, as on a
// US or Western European system, each byte from 0x80 names the character that code page shows
// it as (byte 0xFF, which the display shows blank, is the no-break space), and the name comes
// back as the same bytes.
TEST(PlatformWindowsTest, DosNamesAreDecodedInTheOemCodePage) {
  if (GetOEMCP() != 437) GTEST_SKIP() << "the OEM code page is " << GetOEMCP() << ", not 437";
  std::string name;
  std::wstring expected;
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    name += static_cast<char>(byte);
    expected += byte == 0xFF ? L'\u00A0' : static_cast<wchar_t>(Cp437ToUnicode(byte));
    const std::string one(1, static_cast<char>(byte));
    EXPECT_EQ(PathOfDosName(one).native(), expected.substr(expected.size() - 1)) << byte;
  }
  EXPECT_EQ(PathOfDosName("\x8A").native(), L"\u00E8");  // è
  EXPECT_EQ(PathOfDosName(name).native(), expected);
  EXPECT_EQ(DosNameOfPath(PathOfDosName(name)), name);
  EXPECT_EQ(PathOfDosName("DISPLAY\\NEWUP\x8A").native(), L"DISPLAY\\NEWUP\u00E8");
  EXPECT_EQ(DosNameOfPath(std::filesystem::path(L"\u20AC\u00E8.BBS")), "?\x8A.BBS");  // no euro
}

// A name written to a file lands under the name the code page gives it, and is found again by
// the bytes that made it.
TEST(PlatformWindowsTest, AFileMadeFromADosNameHasTheDecodedName) {
  if (GetOEMCP() != 437) GTEST_SKIP() << "the OEM code page is " << GetOEMCP() << ", not 437";
  ScratchDirectory dir;
  FileHandle file = kNoFile;
  ASSERT_EQ(OpenFile(dir.path() / PathOfDosName("R\x8A\xB0\x9B.BBS"), OpenMode::Write, file), 0);
  ASSERT_EQ(CloseFile(file), 0);
  std::vector<std::wstring> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().native());
  }
  EXPECT_EQ(names, std::vector<std::wstring>{L"R\u00E8\u2591\u00A2.BBS"});
  ASSERT_EQ(OpenFile(dir.path() / PathOfDosName("R\x8A\xB0\x9B.BBS"), OpenMode::Read, file), 0);
  EXPECT_EQ(CloseFile(file), 0);
}

// Windows does not let a name be taken from under a file that another program holds without
// sharing delete: the rename is tried again until the holder lets go, and the old report stays
// whole until then, for the holder to read.
TEST(PlatformWindowsTest, RenameOverAReportHeldOpenByTheBbsWaitsForItsHolder) {
  ScratchDirectory dir;
  dir.Write("NEWUP.BBS", "old report\r\n");
  dir.Write("NEWUP.TMP", "new report\r\n");
  const HANDLE holder = OpenAsTheBbsDoes(dir.path() / "NEWUP.BBS");
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  std::string read;
  std::thread caller([&] {
    Sleep(500);
    char bytes[32] = {};
    DWORD got = 0;
    if (::ReadFile(holder, bytes, sizeof bytes, &got, nullptr)) read.assign(bytes, got);
    CloseHandle(holder);
  });
  EXPECT_EQ(RenameOver(dir.path() / "NEWUP.TMP", dir.path() / "NEWUP.BBS"), 0);
  caller.join();
  EXPECT_EQ(read, "old report\r\n");
  EXPECT_EQ(dir.Read("NEWUP.BBS"), "new report\r\n");
  EXPECT_FALSE(dir.Exists("NEWUP.TMP"));
}

// A holder that keeps the report past the patience: both files stay whole, and the cause says
// why.
TEST(PlatformWindowsTest, RenameOverAReportHeldOpenTooLongSaysAnotherProcessUsesIt) {
  ScratchDirectory dir;
  dir.Write("NEWUP.BBS", "old report\r\n");
  dir.Write("NEWUP.TMP", "new report\r\n");
  const HANDLE holder = OpenAsTheBbsDoes(dir.path() / "NEWUP.BBS");
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  const auto start = std::chrono::steady_clock::now();
  const int error = RenameOver(dir.path() / "NEWUP.TMP", dir.path() / "NEWUP.BBS");
  EXPECT_GE(std::chrono::steady_clock::now() - start, kInUsePatience);
  CloseHandle(holder);
  EXPECT_EQ(error, EBUSY);
  EXPECT_EQ(ErrorText(error), "another process is using the file");
  EXPECT_EQ(dir.Read("NEWUP.BBS"), "old report\r\n");
  EXPECT_EQ(dir.Read("NEWUP.TMP"), "new report\r\n");
}

TEST(PlatformWindowsTest, TheLockKeepsOutOtherLockersButNotReaders) {
  ScratchDirectory dir;
  dir.Write("KESTRA.ERR", "earlier entry\r\n");
  const auto path = dir.path() / "KESTRA.ERR";
  FileHandle file = kNoFile;
  ASSERT_EQ(OpenFile(path, OpenMode::ReadWrite, file), 0);
  bool locked = false;
  ASSERT_EQ(LockFile(file, locked), 0);
  EXPECT_TRUE(locked);

  FileHandle other = kNoFile;
  ASSERT_EQ(OpenFile(path, OpenMode::ReadWrite, other), 0);
  const HANDLE otherHandle = reinterpret_cast<HANDLE>(other);
  // The same byte the seam locks, tried without waiting.
  OVERLAPPED where = {};
  where.Offset = 0xfffffffe;
  where.OffsetHigh = 0x7fffffff;
  EXPECT_FALSE(LockFileEx(otherHandle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                          &where));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_LOCK_VIOLATION));
  // The log's bytes stay readable: the lock is advisory, as on POSIX.
  char bytes[32] = {};
  std::size_t got = 0;
  EXPECT_EQ(ReadFile(other, bytes, sizeof bytes, got), 0);
  EXPECT_EQ(std::string(bytes, got), "earlier entry\r\n");

  EXPECT_EQ(CloseFile(file), 0);
  EXPECT_TRUE(
      LockFileEx(otherHandle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &where))
      << "the lock outlived its file";
  EXPECT_EQ(CloseFile(other), 0);
}

// A handle that takes no locks (a device, a pipe, a file system without them) is no failure:
// the run goes on unlocked.
TEST(PlatformWindowsTest, AHandleWithoutLocksIsNoFailure) {
  HANDLE reader = nullptr;
  HANDLE writer = nullptr;
  ASSERT_TRUE(CreatePipe(&reader, &writer, nullptr, 0));
  FileHandle nul = kNoFile;
  ASSERT_EQ(OpenFile("NUL", OpenMode::Write, nul), 0);
  static const struct {
    const char* name;
    FileHandle file;
  } cases[] = {
      {"a pipe", reinterpret_cast<FileHandle>(reader)},
      {"the NUL device", nul},
  };
  for (const auto& c : cases) {
    bool locked = true;
    EXPECT_EQ(LockFile(c.file, locked), 0) << c.name;
    EXPECT_FALSE(locked) << c.name;
  }
  CloseHandle(reader);
  CloseHandle(writer);
  EXPECT_EQ(CloseFile(nul), 0);
}

TEST(PlatformWindowsTest, EachControlEventHasItsStopNumber) {
  static const struct {
    DWORD event;
    int stop;
  } cases[] = {
      {CTRL_C_EVENT, kStopInterrupt},        {CTRL_BREAK_EVENT, kStopInterrupt},
      {CTRL_CLOSE_EVENT, kStopHangUp},       {CTRL_LOGOFF_EVENT, kStopTerminate},
      {CTRL_SHUTDOWN_EVENT, kStopTerminate},
  };
  for (const auto& c : cases) EXPECT_EQ(StopOfControlEvent(c.event), c.stop) << c.event;
}

// A console control event reaches a process as a new thread started at the system's
// CtrlRoutine, which calls the registered handlers in turn: the test starts that thread as
// the console does, so no console is needed.
HANDLE stopArrived = nullptr;
volatile LONG stopReceived = 0;
void ReceiveStop(int stop) {
  stopReceived = stop;
  SetEvent(stopArrived);
}

HANDLE SendControlEvent(DWORD event) {
  const auto routine = reinterpret_cast<LPTHREAD_START_ROUTINE>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernelbase.dll"), "CtrlRoutine")));
  if (routine == nullptr) return nullptr;
  return CreateThread(nullptr, 0, routine, reinterpret_cast<void*>(static_cast<ULONG_PTR>(event)),
                      0, nullptr);
}

// Waits for the receiver; the limit only keeps a broken handler from hanging the suite.
bool StopArrives() { return WaitForSingleObject(stopArrived, 30000) == WAIT_OBJECT_0; }

TEST(PlatformWindowsTest, CtrlCAndCtrlBreakStopTheRunAndTheProcessGoesOn) {
  stopArrived = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  RouteStopRequests(ReceiveStop);
  for (DWORD event : {static_cast<DWORD>(CTRL_C_EVENT), static_cast<DWORD>(CTRL_BREAK_EVENT)}) {
    stopReceived = 0;
    const HANDLE thread = SendControlEvent(event);
    ASSERT_NE(thread, nullptr) << "no CtrlRoutine in kernelbase.dll";
    ASSERT_TRUE(StopArrives()) << event;
    EXPECT_EQ(stopReceived, kStopInterrupt) << event;
    // The handler took the event, so the routine returns and the process goes on.
    EXPECT_EQ(WaitForSingleObject(thread, 30000), WAIT_OBJECT_0) << event;
    CloseHandle(thread);
  }
  CloseHandle(stopArrived);
}

// The console window closing: the stop is received and the handler holds the system off while
// the run ends itself (the thread stays in the handler; the process ends with the test).
TEST(PlatformWindowsTest, TheConsoleClosingStopsTheRunAsAHangUp) {
  stopArrived = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  RouteStopRequests(ReceiveStop);
  stopReceived = 0;
  const HANDLE thread = SendControlEvent(CTRL_CLOSE_EVENT);
  ASSERT_NE(thread, nullptr) << "no CtrlRoutine in kernelbase.dll";
  ASSERT_TRUE(StopArrives());
  EXPECT_EQ(stopReceived, kStopHangUp);
  EXPECT_EQ(WaitForSingleObject(thread, 0), static_cast<DWORD>(WAIT_TIMEOUT))
      << "the handler let the system end the process before the run could";
  CloseHandle(thread);
}

}  // namespace
}  // namespace kestra::platform
