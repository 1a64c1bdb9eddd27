// The Windows side of the platform seam, on the Win32 API.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "base/console_control.h"
#include "base/platform.h"

namespace kestra::platform {

namespace {

HANDLE Handle(FileHandle file) {
  return reinterpret_cast<HANDLE>(file);  // NOLINT(performance-no-int-to-ptr)
}

// A Win32 error with no <cerrno> match travels as its negated code, so that ErrorText can ask
// the system for its text.
int FromWindowsError(DWORD error) {
  switch (error) {
    case ERROR_SUCCESS:
      return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_CURRENT_DIRECTORY:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return EPIPE;
    case ERROR_OPERATION_ABORTED:
      return EINTR;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_NEGATIVE_SEEK:
    case ERROR_INVALID_PARAMETER:
      return EINVAL;
    default:
      return -static_cast<int>(error);
  }
}

int LastError() { return FromWindowsError(GetLastError()); }

int ResultOf(BOOL done) { return done ? 0 : LastError(); }

bool IsDirectory(const std::filesystem::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

int Position(HANDLE handle, LARGE_INTEGER& position) {
  LARGE_INTEGER zero = {};
  return ResultOf(SetFilePointerEx(handle, zero, &position, FILE_CURRENT));
}

int MoveTo(HANDLE handle, std::uint64_t offset) {
  LARGE_INTEGER to;
  to.QuadPart = static_cast<LONGLONG>(offset);
  return ResultOf(SetFilePointerEx(handle, to, nullptr, FILE_BEGIN));
}

// The lock is one byte far past any data, so it only keeps out other lockers, as an advisory
// lock does; Windows locks are otherwise mandatory for the bytes they cover.
constexpr DWORD kLockOffsetHigh = 0x7fffffff;
constexpr DWORD kLockOffsetLow = 0xfffffffe;

void (*volatile stopReceiver)(int) = nullptr;

BOOL WINAPI ReceiveControlEvent(DWORD event) {
  void (*receiver)(int) = stopReceiver;
  if (receiver == nullptr) return FALSE;
  const int stop = StopOfControlEvent(event);
  receiver(stop);
  if (stop == kStopInterrupt) return TRUE;
  // The system ends the process as soon as this handler returns from the other events: wait
  // here while the run closes its files and the process exits (the system allows a few seconds).
  Sleep(INFINITE);
  return TRUE;
}

}  // namespace

int StopOfControlEvent(unsigned long event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      return kStopInterrupt;
    case CTRL_CLOSE_EVENT:
      return kStopHangUp;
    default:  // CTRL_LOGOFF_EVENT, CTRL_SHUTDOWN_EVENT
      return kStopTerminate;
  }
}

std::string ErrorText(int error) {
  if (error == EBUSY) return "another process is using the file";
  if (error >= 0) return std::strerror(error);
  char* text = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(-error), 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = length > 0 ? std::string(text, length) : std::string();
  if (text != nullptr) LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.')) {
    message.pop_back();
  }
  if (message.empty()) message = "Windows error " + std::to_string(-error);
  return message;
}

std::filesystem::path PathOfDosName(std::string_view name) {
  if (name.empty()) return {};
  const int size = static_cast<int>(name.size());
  const int length = MultiByteToWideChar(CP_OEMCP, 0, name.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_OEMCP, 0, name.data(), size, wide.data(), length);
  return std::filesystem::path(std::move(wide));
}

std::string DosNameOfPath(const std::filesystem::path& path) {
  const std::wstring& wide = path.native();
  if (wide.empty()) return {};
  // The UTF-8 code page takes neither a default character nor the flag.
  const bool utf8 = GetOEMCP() == CP_UTF8;
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const char* unmapped = utf8 ? nullptr : "?";
  const int size = static_cast<int>(wide.size());
  const int length =
      WideCharToMultiByte(CP_OEMCP, flags, wide.data(), size, nullptr, 0, unmapped, nullptr);
  std::string name(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_OEMCP, flags, wide.data(), size, name.data(), length, unmapped, nullptr);
  return name;
}

int OpenFile(const std::filesystem::path& path, OpenMode mode, FileHandle& file) {
  DWORD access = GENERIC_READ;
  DWORD disposition = OPEN_EXISTING;
  if (mode == OpenMode::Write) access = GENERIC_WRITE;
  if (mode == OpenMode::ReadWrite) access = GENERIC_READ | GENERIC_WRITE;
  if (mode != OpenMode::Read) disposition = OPEN_ALWAYS;
  if (mode == OpenMode::CreateNew || mode == OpenMode::CreateNewPrivate) {
    access = GENERIC_READ | GENERIC_WRITE;
    disposition = CREATE_NEW;
  }
  // Shared every way, so that a report can be renamed over while the BBS has it open, and
  // with backup semantics, so that a directory opens and is then refused as one.
  const HANDLE handle = CreateFileW(
      path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      disposition, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const int error = LastError();
    return error == EACCES && IsDirectory(path) ? EISDIR : error;
  }
  file = reinterpret_cast<FileHandle>(handle);
  return 0;
}

int CloseFile(FileHandle file) { return ResultOf(CloseHandle(Handle(file))); }

int ReadFile(FileHandle file, char* bytes, std::size_t size, std::size_t& got) {
  DWORD n = 0;
  const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  got = 0;
  if (!::ReadFile(Handle(file), bytes, ask, &n, nullptr)) {
    const DWORD error = GetLastError();
    // A pipe whose writer has gone has simply ended.
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;
    return FromWindowsError(error);
  }
  got = n;
  return 0;
}

int ReadFileAt(FileHandle file, std::uint64_t offset, char* bytes, std::size_t size,
               std::size_t& got) {
  // A read at an offset moves the position of a synchronous handle; it is put back.
  const HANDLE handle = Handle(file);
  LARGE_INTEGER position;
  if (const int error = Position(handle, position)) return error;
  int error = MoveTo(handle, offset);
  if (error == 0) error = ReadFile(file, bytes, size, got);
  const int restored = MoveTo(handle, static_cast<std::uint64_t>(position.QuadPart));
  return error != 0 ? error : restored;
}

int WriteFile(FileHandle file, const char* bytes, std::size_t size, std::size_t& wrote) {
  DWORD n = 0;
  const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  wrote = 0;
  if (!::WriteFile(Handle(file), bytes, ask, &n, nullptr)) return LastError();
  wrote = n;
  return 0;
}

int SeekFile(FileHandle file, std::uint64_t offset) { return MoveTo(Handle(file), offset); }

int TruncateFile(FileHandle file, std::uint64_t length) {
  const HANDLE handle = Handle(file);
  LARGE_INTEGER position;
  if (const int error = Position(handle, position)) return error;
  int error = MoveTo(handle, length);
  if (error == 0) error = ResultOf(SetEndOfFile(handle));
  const int restored = MoveTo(handle, static_cast<std::uint64_t>(position.QuadPart));
  return error != 0 ? error : restored;
}

int FileInfoOf(FileHandle file, FileInfo& info) {
  const HANDLE handle = Handle(file);
  info = FileInfo{};
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    // A console, pipe or device: never the same file as another channel's.
    info.identity = FileIdentity{~std::uint64_t{0}, static_cast<std::uint64_t>(file)};
    return 0;
  }
  BY_HANDLE_FILE_INFORMATION about;
  if (!GetFileInformationByHandle(handle, &about)) return LastError();
  info.identity = FileIdentity{about.dwVolumeSerialNumber,
                               (std::uint64_t{about.nFileIndexHigh} << 32) | about.nFileIndexLow};
  info.isDirectory = (about.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  info.isRegular = !info.isDirectory && (about.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) == 0;
  info.size = (std::uint64_t{about.nFileSizeHigh} << 32) | about.nFileSizeLow;
  info.links = about.nNumberOfLinks;
  return 0;
}

int DuplicateFile(FileHandle file, FileHandle& copy) {
  HANDLE duplicate = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), Handle(file), GetCurrentProcess(), &duplicate, 0, FALSE,
                       DUPLICATE_SAME_ACCESS)) {
    return LastError();
  }
  copy = reinterpret_cast<FileHandle>(duplicate);
  return 0;
}

// A new file takes the owner and the access rules of the directory it is made in.
int SetOwnerOf(FileHandle /*file*/, const FileInfo& /*like*/) { return 0; }

int SetPermissionsOf(FileHandle /*file*/, const FileInfo& /*like*/) { return 0; }

bool IsOwnFile(const FileInfo& /*info*/) { return true; }

// Links need privileges on Windows: the rule for links does not apply, and the path is opened as
// it is.
int OpenByWalk(const std::filesystem::path& path, WalkOpen how, FilePlace& place,
               std::filesystem::path& reached, std::filesystem::path& /*refused*/) {
  place.directoryPath = path.parent_path();
  place.name = path.filename();
  std::error_code missing;
  const bool there = std::filesystem::exists(path, missing);
  if (!there && (how == WalkOpen::ExistingForWriting || how == WalkOpen::Look)) return 0;
  const OpenMode mode = how == WalkOpen::ReadWrite ? OpenMode::ReadWrite : OpenMode::Write;
  if (const int error = OpenFile(path, mode, place.file)) {
    reached = path;
    return error;
  }
  return 0;
}

void ClosePlace(FilePlace& place) {
  if (place.file != kNoFile) CloseFile(place.file);
  place = FilePlace{};
}

int OpenFileIn(const FilePlace& place, const std::filesystem::path& name, OpenMode mode,
               FileHandle& file) {
  return OpenFile(place.directoryPath / name, mode, file);
}

int RenameIn(const FilePlace& place, const std::filesystem::path& from,
             const std::filesystem::path& to) {
  return RenameOver(place.directoryPath / from, place.directoryPath / to);
}

int RemoveIn(const FilePlace& place, const std::filesystem::path& name) {
  return ResultOf(DeleteFileW((place.directoryPath / name).c_str()));
}

// NTFS writes its names through its journal: the removal needs no flush of its own.
int RemoveOnDiskIn(const FilePlace& place, const std::filesystem::path& name) {
  return RemoveIn(place, name);
}

int NamesIn(const FilePlace& place, std::vector<std::filesystem::path>& names) {
  std::error_code error;
  const std::filesystem::path directory =
      place.directoryPath.empty() ? std::filesystem::path(".") : place.directoryPath;
  std::filesystem::directory_iterator entries(directory, error);
  for (const std::filesystem::directory_iterator end; !error && entries != end;
       entries.increment(error)) {
    names.push_back(entries->path().filename());
  }
  return error ? EIO : 0;
}

// Whether a directory takes a new file is known there only by making one.
int MayCreateIn(const FilePlace& /*place*/) { return 0; }

int SyncFile(FileHandle file) { return ResultOf(FlushFileBuffers(Handle(file))); }

void StartWritingToDisk(FileHandle /*file*/) {}

namespace {

int Lock(FileHandle file, DWORD flags, bool& locked) {
  locked = false;
  OVERLAPPED where = {};
  where.Offset = kLockOffsetLow;
  where.OffsetHigh = kLockOffsetHigh;
  if (LockFileEx(Handle(file), LOCKFILE_EXCLUSIVE_LOCK | flags, 0, 1, 0, &where)) {
    locked = true;
    return 0;
  }
  const DWORD error = GetLastError();
  // File systems and devices without locks.
  if (error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION ||
      error == ERROR_INVALID_PARAMETER || error == ERROR_INVALID_HANDLE) {
    return 0;
  }
  if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return EWOULDBLOCK;
  return FromWindowsError(error);
}

}  // namespace

int LockFile(FileHandle file, bool& locked) { return Lock(file, 0, locked); }

int TryLockFile(FileHandle file, bool& locked) {
  return Lock(file, LOCKFILE_FAIL_IMMEDIATELY, locked);
}

int RenameOver(const std::filesystem::path& from, const std::filesystem::path& to) {
  // A BBS that shows the file to a caller holds it open, most often without sharing its
  // deletion, for as long as the caller reads: the rename is tried again until it lets go.
  const auto deadline = std::chrono::steady_clock::now() + kInUsePatience;
  DWORD pause = 20;
  for (;;) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return 0;
    }
    const DWORD error = GetLastError();
    const DWORD attributes = GetFileAttributesW(to.c_str());
    const bool inUse = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
                       (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
                        (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) == 0);
    if (!inUse) return FromWindowsError(error);
    if (std::chrono::steady_clock::now() >= deadline) return EBUSY;
    Sleep(pause);
    pause = std::min<DWORD>(pause * 2, 500);
  }
}

// Pipes and consoles are read and written as they always were, waiting in the call.
int UseWithoutWaiting(FileHandle /*file*/) { return 0; }

int WaitUntilReady(FileHandle /*file*/, bool /*forWriting*/, int /*milliseconds*/, bool& ready) {
  ready = true;
  return 0;
}

LocalTime ReadLocalClock() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return LocalTime{
      now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds / 10};
}

void RouteStopRequests(void (*onStop)(int stop)) {
  stopReceiver = onStop;
  SetConsoleCtrlHandler(ReceiveControlEvent, TRUE);
}

int ProcessorsForThisProcess() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system) || process == 0) return 1;
  int count = 0;
  for (; process != 0; process &= process - 1) ++count;
  return count;
}

// Console control events arrive on a thread of their own: no thread has them to keep away.
std::thread StartThreadWithoutStops(std::function<void()> body) {
  return std::thread(std::move(body));
}

// As the default handler ends a process on a console control event.
void EndAsStop(int /*stop*/) { ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT)); }

bool StandardOutputIsInteractive() {
  // Windows has no background process groups: a console on standard output is enough.
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  return output != nullptr && output != INVALID_HANDLE_VALUE && GetConsoleMode(output, &mode);
}

}  // namespace kestra::platform
