// kestra-view's host on Windows: the console API, binary standard streams and a temporary file
// in the user's temporary directory.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "view/view_host.h"

namespace kestra {
namespace {

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// The console's output mode as it was before escape sequences were turned on, and its output
// code page before UTF-8 (0 while unchanged).
HANDLE changedConsole = INVALID_HANDLE_VALUE;
DWORD savedMode = 0;
UINT savedCodePage = 0;

void RestoreConsole() {
  if (changedConsole != INVALID_HANDLE_VALUE) SetConsoleMode(changedConsole, savedMode);
  if (savedCodePage != 0) SetConsoleOutputCP(savedCodePage);
}

// Ctrl-C, Ctrl-Break and the console closing end the program by the system's own handler,
// which runs no exit handler: the console is given back first.
BOOL WINAPI OnConsoleEvent(DWORD /*event*/) {
  RestoreConsole();
  return FALSE;
}

// Gives the console back at every end of the program, once anything has been changed.
void RestoreAtEnd() {
  static bool armed = false;
  if (armed) return;
  armed = true;
  std::atexit(RestoreConsole);
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

}  // namespace

void GiveConsoleBack() { RestoreConsole(); }

void ShowUtf8(int fd) {
  DWORD mode = 0;
  const HANDLE handle = HandleOf(fd);
  if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) return;
  const UINT codePage = GetConsoleOutputCP();
  if (codePage == CP_UTF8 || savedCodePage != 0) return;
  // Set first, so that a Ctrl-C at once finds the code page to put back.
  savedCodePage = codePage;
  RestoreAtEnd();
  if (!SetConsoleOutputCP(CP_UTF8)) savedCodePage = 0;
}

// A console answers GetConsoleMode; the NUL device, which the C runtime also calls a tty, and
// files and pipes do not.
bool IsInteractive(int fd) {
  DWORD mode = 0;
  const HANDLE handle = HandleOf(fd);
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

bool ShowsEscapes(int fd) {
  const char* term = std::getenv("TERM");
  if (term != nullptr && std::string_view(term) == "dumb") return false;
  const HANDLE handle = HandleOf(fd);
  DWORD mode = 0;
  if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) return false;
  if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) return true;
  // Consoles older than Windows 10 refuse the mode: they show plain text.
  if (!SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) return false;
  if (changedConsole == INVALID_HANDLE_VALUE) {
    changedConsole = handle;
    savedMode = mode;
    RestoreAtEnd();
  }
  return true;
}

void UseBinaryStandardStreams() {
  _setmode(0, _O_BINARY);
  _setmode(1, _O_BINARY);
}

namespace {

// Which file on a disk a handle is; false for a console, pipe or device. The file ID needs no
// access to the file, so it is had from a standard handle opened for writing only too.
bool IdentityOf(HANDLE handle, FILE_ID_INFO& id) {
  return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_DISK &&
         GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id) != 0;
}

// The identity of the file at path, or of the standard stream fd when path is empty.
bool IdentityOf(const std::string& path, int fd, FILE_ID_INFO& id) {
  if (path.empty()) return IdentityOf(HandleOf(fd), id);
  const HANDLE file = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  const bool known = IdentityOf(file, id);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  return known;
}

}  // namespace

bool OutputIsInput(const std::string& input, const std::string& outputPath) {
  FILE_ID_INFO in = {};
  FILE_ID_INFO out = {};
  if (!IdentityOf(input == "-" ? std::string() : input, 0, in) || !IdentityOf(outputPath, 1, out) ||
      std::memcmp(&in.FileId, &out.FileId, sizeof in.FileId) != 0) {
    return false;
  }
  // Wine gives a standard handle no volume (0): the file's ID alone then tells.
  return in.VolumeSerialNumber == out.VolumeSerialNumber || in.VolumeSerialNumber == 0 ||
         out.VolumeSerialNumber == 0;
}

std::FILE* OpenTemporaryFile() {
  wchar_t directory[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, directory);
  if (length == 0 || length > MAX_PATH || GetTempFileNameW(directory, L"kvw", 0, name) == 0) {
    errno = ENOENT;
    return nullptr;
  }
  const HANDLE handle = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DeleteFileW(name);
    errno = EACCES;
    return nullptr;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE* file = _fdopen(fd, "w+b");
  if (file == nullptr) _close(fd);
  return file;
}

}  // namespace kestra
