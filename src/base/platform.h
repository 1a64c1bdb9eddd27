// What differs between POSIX and Windows, behind one interface: files, stop requests and whether
// standard output is a terminal the run may draw on. platform_posix.cc and platform_windows.cc
// hold the two sides; nothing above this header names a POSIX or Win32 call.
//
// The seam also reads the local clock. Failures are reported as <cerrno> codes on both sides (the
// Windows side translates its own error codes), so a message reads the same on either, e.g. "No
// such file or directory".
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

#include "base/local_time.h"

namespace kestra::platform {

// An open file: a file descriptor on POSIX, a HANDLE on Windows.
using FileHandle = std::intptr_t;
inline constexpr FileHandle kNoFile = -1;

// Windows file names already ignore case and take backslashes and drive letters. A Windows
// console shows bytes 128 to 159 as letters of its OEM code page (0x8A is "è"), where a POSIX
// terminal may take them as control codes.
#ifdef _WIN32
inline constexpr bool kFileNamesIgnoreCase = true;
inline constexpr bool kConsoleShowsBytes128To159 = true;
#else
inline constexpr bool kFileNamesIgnoreCase = false;
inline constexpr bool kConsoleShowsBytes128To159 = false;
#endif

enum class OpenMode {
  Read,       // an existing file, for reading
  Write,      // for writing, created when missing; not shortened
  ReadWrite,  // for reading and writing, created when missing; not shortened
  CreateNew,  // a new file for reading and writing; EEXIST when the name is taken (by a link too)
  CreateNewPrivate,  // as CreateNew, and only its owner may use it until its permissions are set
};

// Which file an open file is: device and inode, or volume serial number and file index.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  bool operator==(const FileIdentity&) const = default;
};

struct FileInfo {
  FileIdentity identity;
  bool isDirectory = false;
  bool isRegular = false;  // a plain file on disk (not a device, pipe or console)
  std::uint64_t size = 0;
  std::uint64_t links = 1;  // names the file has; 0 once it has been removed while open
  // The owning user and group and the permission bits (07777) on POSIX; 0 on Windows.
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
  std::uint32_t permissions = 0;
};

// The text of a <cerrno> code, as the messages show it.
std::string ErrorText(int error);

// The file a name from the BBS's own files (KESTRA.DAT) names. Those names are DOS names: on
// Windows their bytes are in the console's OEM code page (437 unless the system has another)
// and name the file by the characters that code page gives them, so byte 0x8A names "è"; on
// POSIX the bytes are the name as they are.
std::filesystem::path PathOfDosName(std::string_view name);

// A path's name as DOS names are written: in the OEM code page on Windows ('?' for a
// character it has no byte for), the path's own bytes on POSIX. The reverse of PathOfDosName.
std::string DosNameOfPath(const std::filesystem::path& path);

// Each call returns 0 or the <cerrno> code of the failure. EINTR means a stop request
// interrupted a wait: the caller looks at the stop flag and may try again.

// A directory opened for reading succeeds; FileInfoOf then says it is one.
int OpenFile(const std::filesystem::path& path, OpenMode mode, FileHandle& file);
int CloseFile(FileHandle file);
// Reads up to size bytes at the file position; got is 0 at the end of the file.
int ReadFile(FileHandle file, char* bytes, std::size_t size, std::size_t& got);
// Reads up to size bytes at offset without moving the file position.
int ReadFileAt(FileHandle file, std::uint64_t offset, char* bytes, std::size_t size,
               std::size_t& got);
// Writes some of the bytes at the file position (at least one unless it fails).
int WriteFile(FileHandle file, const char* bytes, std::size_t size, std::size_t& wrote);
int SeekFile(FileHandle file, std::uint64_t offset);
// Cuts the file to length bytes.
int TruncateFile(FileHandle file, std::uint64_t length);
int FileInfoOf(FileHandle file, FileInfo& info);
// A second handle on the open file (dup, DuplicateHandle): the same position and lock.
int DuplicateFile(FileHandle file, FileHandle& copy);
// Gives the open file the owner and group of like (fchown); the system refuses what the user
// may not do. Does nothing on Windows.
int SetOwnerOf(FileHandle file, const FileInfo& like);
// Gives the open file the permission bits of like (fchmod). Does nothing on Windows.
int SetPermissionsOf(FileHandle file, const FileInfo& like);
// True when the file belongs to the user the process runs as (always on Windows).
bool IsOwnFile(const FileInfo& info);
// Whether the kernel follows the symbolic link at link when fs.protected_symlinks is on: not
// when the directory holding it is sticky and others may write to it, unless the link belongs
// to the user the process runs as or to the directory's owner. Always on Windows.
bool MayFollowLink(const std::filesystem::path& link);
// Waits until what was written is on the disk (fsync, FlushFileBuffers).
int SyncFile(FileHandle file);
// Asks the system to start putting the size bytes written from offset on onto the disk, without
// waiting for them, so that a later SyncFile has less to wait for. Only Linux has the request;
// elsewhere it does nothing.
void StartWritingToDisk(FileHandle file, std::uint64_t offset, std::uint64_t size);
// Waits for an exclusive advisory lock on the whole file, held until the file is closed.
// A file system without locks is no failure: 0 with locked false.
int LockFile(FileHandle file, bool& locked);
// Takes the lock of LockFile without waiting: 0 with locked true when it is held now, EWOULDBLOCK
// when another open file holds it, and 0 with locked false on a file system without locks.
int TryLockFile(FileHandle file, bool& locked);
// Renames from over to, replacing to when it exists (even while it is open for reading).
// The rename is on the disk when it returns. On Windows a file that another process holds open
// without sharing its deletion is tried again for up to kInUsePatience; then EBUSY, whose
// ErrorText there is "another process is using the file".
int RenameOver(const std::filesystem::path& from, const std::filesystem::path& to);
inline constexpr std::chrono::seconds kInUsePatience{30};
// Removes the name of a file, open or not (on Windows an open file's name goes at its last
// close); the removal is on the disk when it returns.
int RemoveName(const std::filesystem::path& path);

// Files that are not on a disk (pipes, terminals, devices) can keep a read or write waiting for
// as long as the other end likes. UseWithoutWaiting makes reads and writes of such a file fail
// with EAGAIN instead of waiting; WaitUntilReady then waits up to milliseconds for it to be
// readable (or writable), ready false when the time ran out. On Windows both do nothing: reads
// and writes wait as they always did, and ready is true at once.
int UseWithoutWaiting(FileHandle file);
int WaitUntilReady(FileHandle file, bool forWriting, int milliseconds, bool& ready);

// The wall clock in the local time zone, to the hundredth of a second.
LocalTime ReadLocalClock();

// Stop requests, in the numbers the run logs them by (the POSIX signal numbers).
inline constexpr int kStopHangUp = 1;      // SIGHUP; the console window closed
inline constexpr int kStopInterrupt = 2;   // SIGINT; Ctrl-C or Ctrl-Break
inline constexpr int kStopTerminate = 15;  // SIGTERM; log-off or shut-down

// Routes the stop requests to onStop, which is called with one of the kStop numbers and may
// only store it (it runs in a signal handler or on a thread of its own). On POSIX also makes
// a write to a pipe whose reader has gone fail like any other write, and keeps SIGTTOU from
// stopping the process. May be called again.
void RouteStopRequests(void (*onStop)(int stop));

// The processors this process may run on (at least 1).
int ProcessorsForThisProcess();

// Runs body on a new thread that stop requests are never delivered to, so that they interrupt
// the waits of the thread that watches for them.
std::thread StartThreadWithoutStops(std::function<void()> body);

// Ends the process as the stop request would have ended it without a handler.
[[noreturn]] void EndAsStop(int stop);

// True when standard output is a terminal (a console on Windows) and the process is in its
// foreground, so it may draw a screen and wait for it without being stopped.
bool StandardOutputIsInteractive();

}  // namespace kestra::platform
