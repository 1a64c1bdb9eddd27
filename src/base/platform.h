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
#include <vector>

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

// Where a file the run writes is: the directory that holds it, held open, its name there, and
// the file, opened once. What is decided about the file is decided on that handle, and what is
// made beside it (a temporary file, a rename) is made in that directory, never by the path again.
struct FilePlace {
  FileHandle directory = kNoFile;       // kNoFile on Windows, and for a file of standsForOpenFile
  std::filesystem::path directoryPath;  // as reached, for messages (and the path used on Windows)
  std::filesystem::path name;           // in the directory; never a symbolic link when opened
  FileHandle file = kNoFile;            // what is at the name, kNoFile when nothing is
  // Reached through a link of /proc, which stands for an open file (/dev/stdout), not a name:
  // there is no directory, and the file is written where it is.
  bool standsForOpenFile = false;
};

// How OpenByWalk opens the last name.
enum class WalkOpen {
  ExistingForWriting,  // for writing when there is a file; nothing is created
  Write,               // for writing, created when missing; not shortened
  ReadWrite,           // for reading and writing, created when missing; not shortened
  // as ExistingForWriting for a plain file; anything else (a pipe, a device) is opened only to
  // be looked at (O_PATH), never for writing, so that nothing at its other end notices
  Look,
};

// Walks path name by name from the process's directory (or the root for a full path): each
// name is opened from the directory before it without following it, each symbolic link met is
// read and its text walked in its place, so a name another account swaps in between a look and
// an open is never followed. Up to 40 links, then ELOOP. A link is followed only where the
// kernel's rule of fs.protected_symlinks would follow it, whatever the host sets: not in a
// sticky directory that others may write to unless it belongs to the user the process runs as
// or to the directory's owner; this holds for the directories of the path as for its last name
// and for every link of a chain. The first link refused is named in refused (as reached) and
// the result is EACCES. Any other failure names in reached the path as reached. On Windows,
// where links need privileges and the rule does not apply, the path is opened as it is.
int OpenByWalk(const std::filesystem::path& path, WalkOpen how, FilePlace& place,
               std::filesystem::path& reached, std::filesystem::path& refused);
// Closes the place's handles.
void ClosePlace(FilePlace& place);
// Opens name in the place's directory without following a link: Read, CreateNew or
// CreateNewPrivate.
int OpenFileIn(const FilePlace& place, const std::filesystem::path& name, OpenMode mode,
               FileHandle& file);
// RenameOver within the place's directory.
int RenameIn(const FilePlace& place, const std::filesystem::path& from,
             const std::filesystem::path& to);
int RemoveIn(const FilePlace& place, const std::filesystem::path& name);
// RemoveIn, the removal on the disk when it returns. The name of a file open elsewhere goes at
// once on POSIX, at its last close on Windows.
int RemoveOnDiskIn(const FilePlace& place, const std::filesystem::path& name);
// Adds the names in the place's directory.
int NamesIn(const FilePlace& place, std::vector<std::filesystem::path>& names);
// 0 when the user may make a new file in the place's directory, as far as that is known
// without making one, otherwise the <cerrno> code (EACCES, EROFS).
int MayCreateIn(const FilePlace& place);
// Waits until what was written is on the disk (fsync, FlushFileBuffers).
int SyncFile(FileHandle file);
// Asks the system to start putting what was written to file onto the disk, without waiting for
// it, so that a later SyncFile has less to wait for. Only Linux has the request; elsewhere it
// does nothing.
void StartWritingToDisk(FileHandle file);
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
