// The POSIX side of the platform seam.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>

#include "base/platform.h"

namespace kestra::platform {

// Carries out the platform seam with POSIX calls, handing back errno as the result when a call
// fails. File handles are descriptors in a wider integer, and the read, write and information
// calls fill their outputs only on success. Stop requests go from the signal handler through one
// shared pointer to the receiver given to RouteStopRequests. Signal numbers are passed on as stop
// numbers, and raised again by EndAsStop, without translation, which is why they must be equal
// here.
static_assert(kStopHangUp == SIGHUP && kStopInterrupt == SIGINT && kStopTerminate == SIGTERM);

namespace {

int Fd(FileHandle file) { return static_cast<int>(file); }

// Fits only calls that return exactly 0 on success. The errno must be taken before another call
// can change it.
int ResultOf(int status) { return status == 0 ? 0 : errno; }

// Null until RouteStopRequests runs. Volatile, because the handler reads it in the middle of other
// code.
void (*volatile stopReceiver)(int) = nullptr;

void ReceiveSignal(int signal) {
  // The pointer is read once into a local, so the value tested is the value called.
  if (void (*receiver)(int) = stopReceiver) receiver(signal);
}

}  // namespace

std::string ErrorText(int error) { return std::strerror(error); }

std::filesystem::path PathOfDosName(std::string_view name) {
  return std::filesystem::path(std::string(name));
}

std::string DosNameOfPath(const std::filesystem::path& path) { return path.native(); }

int OpenFile(const std::filesystem::path& path, OpenMode mode, FileHandle& file) {
  // None of the flag sets holds O_TRUNC, so opening an existing file keeps its contents.
  int flags = O_RDONLY;
  if (mode == OpenMode::Write) flags = O_WRONLY | O_CREAT;
  if (mode == OpenMode::ReadWrite) flags = O_RDWR | O_CREAT;
  const bool createNew = mode == OpenMode::CreateNew || mode == OpenMode::CreateNewPrivate;
  // O_EXCL turns a taken name into EEXIST, even when the name is a dangling symbolic link.
  if (createNew) flags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
  // The mode matters only when the file is created, and the umask narrows it further: 0666 under
  // umask 022 gives 0644.
  const int fd =
      ::open(path.c_str(), flags | O_CLOEXEC, mode == OpenMode::CreateNewPrivate ? 0600 : 0666);
  if (fd < 0) return errno;
  file = fd;
  return 0;
}

int CloseFile(FileHandle file) { return ResultOf(::close(Fd(file))); }

int ReadFile(FileHandle file, char* bytes, std::size_t size, std::size_t& got) {
  const ssize_t n = ::read(Fd(file), bytes, size);
  if (n < 0) return errno;
  // Fewer bytes than asked for is a success; only 0 means the end of the file.
  got = static_cast<std::size_t>(n);
  return 0;
}

int ReadFileAt(FileHandle file, std::uint64_t offset, char* bytes, std::size_t size,
               std::size_t& got) {
  const ssize_t n = ::pread(Fd(file), bytes, size, static_cast<off_t>(offset));
  if (n < 0) return errno;
  got = static_cast<std::size_t>(n);
  return 0;
}

int WriteFile(FileHandle file, const char* bytes, std::size_t size, std::size_t& wrote) {
  const ssize_t n = ::write(Fd(file), bytes, size);
  if (n < 0) return errno;
  wrote = static_cast<std::size_t>(n);
  return 0;
}

int SeekFile(FileHandle file, std::uint64_t offset) {
  // lseek returns the new position, which is nonzero for most offsets, so ResultOf would take a
  // good seek for a failure.
  return ::lseek(Fd(file), static_cast<off_t>(offset), SEEK_SET) < 0 ? errno : 0;
}

int TruncateFile(FileHandle file, std::uint64_t length) {
  return ResultOf(::ftruncate(Fd(file), static_cast<off_t>(length)));
}

int FileInfoOf(FileHandle file, FileInfo& info) {
  struct stat status;
  if (::fstat(Fd(file), &status) != 0) return errno;
  info.identity = FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                               static_cast<std::uint64_t>(status.st_ino)};
  info.isDirectory = S_ISDIR(status.st_mode);
  info.isRegular = S_ISREG(status.st_mode);
  info.size = static_cast<std::uint64_t>(status.st_size);
  info.links = static_cast<std::uint64_t>(status.st_nlink);
  info.owner = status.st_uid;
  info.group = status.st_gid;
  // The mask drops the file type and keeps set-user-ID, set-group-ID and sticky: 0100644 becomes
  // 0644.
  info.permissions = status.st_mode & 07777;
  return 0;
}

int DuplicateFile(FileHandle file, FileHandle& copy) {
  // Unlike plain dup, this sets close-on-exec on the copy as well. A flock lock is then held until
  // both descriptors are closed.
  const int fd = ::fcntl(Fd(file), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return errno;
  copy = fd;
  return 0;
}

int SetOwnerOf(FileHandle file, const FileInfo& like) {
  return ResultOf(::fchown(Fd(file), like.owner, like.group));
}

int SetPermissionsOf(FileHandle file, const FileInfo& like) {
  return ResultOf(::fchmod(Fd(file), static_cast<mode_t>(like.permissions)));
}

bool IsOwnFile(const FileInfo& info) { return info.owner == ::geteuid(); }

int SyncFile(FileHandle file) { return ResultOf(::fsync(Fd(file))); }

void StartWritingToDisk([[maybe_unused]] FileHandle file) {
#if defined(__linux__)
  // A hint: a failure here shows again, and is reported, at SyncFile. A size of 0 runs to the
  // file's end; the pages already on their way to the disk are passed over.
  ::sync_file_range(Fd(file), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

namespace {

// The lock belongs to the open file, not the process, so two separate opens in one process exclude
// each other. A blocking wait may also end with EINTR when a stop signal arrives.
int Lock(FileHandle file, int how, bool& locked) {
  locked = false;
  if (::flock(Fd(file), how) == 0) {
    locked = true;
    return 0;
  }
  // NFS without a lock daemon, some FUSE and network file systems.
  if (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL) return 0;
  return errno;  // EWOULDBLOCK when another holds it
}

}  // namespace

int LockFile(FileHandle file, bool& locked) { return Lock(file, LOCK_EX, locked); }

int TryLockFile(FileHandle file, bool& locked) { return Lock(file, LOCK_EX | LOCK_NB, locked); }

int RenameOver(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) return errno;
  // The new name is on the disk once the directory that holds it is.
  const std::filesystem::path parent = to.parent_path();
  const int directory =
      ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The result stays 0 whatever happens here, since the rename has already taken place.
  if (directory >= 0) {
    ::fsync(directory);
    ::close(directory);
  }
  return 0;
}

int UseWithoutWaiting(FileHandle file) {
  // The present flags are read first so that setting O_NONBLOCK keeps the others. They belong to
  // the open file, so every duplicate of the descriptor is affected.
  const int flags = ::fcntl(Fd(file), F_GETFL);
  if (flags < 0) return errno;
  return ResultOf(::fcntl(Fd(file), F_SETFL, flags | O_NONBLOCK));
}

int WaitUntilReady(FileHandle file, bool forWriting, int milliseconds, bool& ready) {
  pollfd watched = {Fd(file), static_cast<short>(forWriting ? POLLOUT : POLLIN), 0};
  const int count = ::poll(&watched, 1, milliseconds);
  // A hang-up or error also counts as ready, and the next read or write then reports it. A timeout
  // gives count 0: not ready, but no failure.
  ready = count > 0;
  return count < 0 ? errno : 0;
}

LocalTime ReadLocalClock() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  tm local;
  localtime_r(&now.tv_sec, &local);
  // tm counts years from 1900 and months from 0. Ten million nanoseconds make a hundredth, so
  // 987654321 gives 98.
  return LocalTime{local.tm_year + 1900,
                   local.tm_mon + 1,
                   local.tm_mday,
                   local.tm_hour,
                   local.tm_min,
                   local.tm_sec,
                   static_cast<int>(now.tv_nsec / 10000000)};
}

void RouteStopRequests(void (*onStop)(int stop)) {
  // Stored before the handlers are installed, so that the first signal already finds its receiver.
  stopReceiver = onStop;
  struct sigaction action = {};
  // SA_RESTART is left out of the flags, so a signal makes a waiting read or lock return EINTR and
  // the caller can look at its stop flag.
  action.sa_handler = ReceiveSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
  // A report or standard error that is a pipe nobody reads: the write fails and is handled.
  std::signal(SIGPIPE, SIG_IGN);
  // Setting up or giving back the terminal from a background process group must not stop the
  // run (a run that is in the background from the start draws nothing at all).
  std::signal(SIGTTOU, SIG_IGN);
}

int ProcessorsForThisProcess() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // Falls back to one processor when the affinity mask cannot be read.
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return std::max(CPU_COUNT(&set), 1);
}

std::thread StartThreadWithoutStops(std::function<void()> body) {
  // The new thread starts with the signal mask of this one: every signal blocked.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  // Blocking must come before the thread is created: blocking inside it would leave a gap in which
  // it could take a signal.
  pthread_sigmask(SIG_BLOCK, &all, &before);
  std::thread thread(std::move(body));
  // A stop that arrived meanwhile stayed pending and can be delivered to this thread from here on.
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return thread;
}

void EndAsStop(int stop) {
  // With the default action back, the raise kills the process and its parent sees a death by that
  // signal. The exit below is reached only if the signal did not end it, e.g. with status 130 for
  // SIGINT.
  std::signal(stop, SIG_DFL);
  std::raise(stop);
  std::_Exit(128 + stop);
}

bool StandardOutputIsInteractive() {
  if (::isatty(STDOUT_FILENO) != 1) return false;
  // Drawing from a background process group would stop the process with SIGTTOU.
  const pid_t foreground = ::tcgetpgrp(STDOUT_FILENO);
  // A negative group means the terminal's foreground group could not be read, as when it is not
  // the controlling terminal; that counts as interactive.
  return foreground < 0 || foreground == ::getpgrp();
}

}  // namespace kestra::platform
