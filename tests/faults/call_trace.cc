// Fault tests: a library loaded into kestra with LD_PRELOAD that writes, to the file named by
// KESTRA_CALL_TRACE, one line for each file the process creates (its permission bits as they
// are at the creation), each flush of a file, each request to start writing a file to the disk
// and each rename, in the order they happen:
//   create <path> <bits in octal>
//   fsync <path of the file>
//   start-writing <path of the file>
//   rename <from> <to>
// It only looks: every call is passed on to the C library's own.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

using OpenAt = int (*)(int, const char*, int, ...);
using Sync = int (*)(int);
using SyncRange = int (*)(int, off64_t, off64_t, unsigned int);
using Rename = int (*)(const char*, const char*);
using RenameAt = int (*)(int, const char*, int, const char*);

// One whole line per write, so that the lines of threads never mix.
void Trace(const std::string& line) {
  const char* file = std::getenv("KESTRA_CALL_TRACE");
  if (file == nullptr) return;
  static const OpenAt openAt = Next<OpenAt>("openat");
  const int fd = openAt(AT_FDCWD, file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const std::string text = line + "\n";
  if (write(fd, text.data(), text.size()) < 0) {
    // Nothing to be done: the test sees the line missing.
  }
  close(fd);
}

std::string PathOf(int fd) {
  char path[4096];
  const ssize_t size =
      readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path - 1);
  return size < 0 ? "?" : std::string(path, static_cast<size_t>(size));
}

int Opened(int fd, int flags) {
  if (fd >= 0 && (flags & O_CREAT) != 0) {
    struct stat status = {};
    if (fstat(fd, &status) == 0) {
      char bits[8];
      std::snprintf(bits, sizeof bits, "%o", static_cast<unsigned>(status.st_mode & 07777));
      Trace("create " + PathOf(fd) + " " + bits);
    }
  }
  return fd;
}

mode_t ModeOf(int flags, va_list arguments) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  static const OpenAt next = Next<OpenAt>("openat");
  return Opened(next(AT_FDCWD, path, flags, mode), flags);
}

int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  static const OpenAt next = Next<OpenAt>("openat");
  return Opened(next(AT_FDCWD, path, flags, mode), flags);
}

int openat(int directory, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  static const OpenAt next = Next<OpenAt>("openat");
  return Opened(next(directory, path, flags, mode), flags);
}

int openat64(int directory, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  static const OpenAt next = Next<OpenAt>("openat");
  return Opened(next(directory, path, flags, mode), flags);
}

int fsync(int fd) {
  static const Sync next = Next<Sync>("fsync");
  Trace("fsync " + PathOf(fd));
  return next(fd);
}

int fdatasync(int fd) {
  static const Sync next = Next<Sync>("fdatasync");
  Trace("fsync " + PathOf(fd));
  return next(fd);
}

int sync_file_range(int fd, off64_t offset, off64_t size, unsigned int flags) {
  static const SyncRange next = Next<SyncRange>("sync_file_range");
  Trace("start-writing " + PathOf(fd));
  return next(fd, offset, size, flags);
}

int rename(const char* from, const char* to) {
  static const Rename next = Next<Rename>("rename");
  const int result = next(from, to);
  if (result == 0) Trace(std::string("rename ") + from + " " + to);
  return result;
}

int renameat(int fromDirectory, const char* from, int toDirectory, const char* to) {
  static const RenameAt next = Next<RenameAt>("renameat");
  const int result = next(fromDirectory, from, toDirectory, to);
  if (result == 0) Trace(std::string("rename ") + from + " " + to);
  return result;
}

}  // extern "C"
