// Whole-file reading and writing over POSIX descriptors, so every failure has its errno.
#include "view/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "view/view_error.h"

namespace kestra {
namespace {

// Moves bytes between files and memory with plain read and write calls, repeated because one call
// may transfer less than asked or be interrupted by a signal. FileDescriptor owns each file opened
// here, and every failure becomes a ViewError built by Failure from an errno value. Both functions
// that write a file send their bytes through WriteAll and then close explicitly, so that an error
// at closing is reported too.
constexpr std::size_t kBlockSize = std::size_t{64} * 1024;

// Files are read and written as bytes, and not handed to programs the viewer might start.
#ifdef _WIN32
constexpr int kOpenFlags = O_BINARY | O_NOINHERIT;
#else
constexpr int kOpenFlags = O_CLOEXEC;
#endif

// Closes a descriptor on every way out.
class FileDescriptor {
 public:
  // Takes ownership of fd. A negative one from a failed open is accepted, and the destructor then
  // closes nothing.
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor a second time.
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return fd_; }
  // Closes now, so a failure to close can be reported; returns errno or 0.
  int Close() {
    const int result = ::close(fd_);
    // Forgotten even when closing failed, so the destructor does not close a number that may by
    // then belong to another file.
    fd_ = -1;
    return result == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// Appended rather than "'" + ...: GCC 12 warns falsely (-Wrestrict) about that form.
std::string Quoted(std::string_view path) {
  std::string text(1, '\'');
  text.append(path).append(1, '\'');
  return text;
}

// Expects name ready for display, already quoted if it is a path. It returns the error for the
// caller to throw, as in "cannot read 'a.ans': No such file or directory".
ViewError Failure(std::string_view verb, std::string_view name, int error) {
  return ViewError(std::string(verb) + " " + std::string(name) + ": " + std::strerror(error));
}

}  // namespace

std::string ReadWholeFile(const std::string& path) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | kOpenFlags));
  if (file.get() < 0) throw Failure("cannot read", Quoted(path), errno);
  std::string bytes;
  std::size_t size = 0;
  for (;;) {
    // Makes room for a full block after the bytes read so far. If reads fill their blocks, a file
    // of 70000 bytes arrives as 65536 and 4464; the read that returns 0 ends the loop, and the
    // last resize cuts the unused room off.
    bytes.resize(size + kBlockSize);
    const ssize_t got = ::read(file.get(), bytes.data() + size, kBlockSize);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw Failure("cannot read", Quoted(path), errno);
    }
    if (got == 0) break;
    size += static_cast<std::size_t>(got);
  }
  bytes.resize(size);
  return bytes;
}

std::string FileNameForMessages(const std::string& path) {
  return path == "-" ? std::string("standard input") : Quoted(path);
}

void ReadInBlocks(const std::string& path, const std::function<bool(std::string_view)>& onBlock) {
  const bool standardInput = path == "-";
  // Standard input is not owned here: with -1 the destructor leaves descriptor 0 open.
  FileDescriptor file(standardInput ? -1 : ::open(path.c_str(), O_RDONLY | kOpenFlags));
  const int fd = standardInput ? STDIN_FILENO : file.get();
  const std::string name = FileNameForMessages(path);
  if (fd < 0) throw Failure("cannot read", name, errno);
  // One buffer serves all blocks, so the view given to onBlock holds only until the next read.
  std::string block(kBlockSize, '\0');
  for (;;) {
    const ssize_t got = ::read(fd, block.data(), block.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      throw Failure("cannot read", name, errno);
    }
    // The end of the file is tested first, so onBlock never gets an empty block.
    if (got == 0 || !onBlock(std::string_view(block.data(), static_cast<std::size_t>(got)))) {
      return;
    }
  }
}

void WriteAll(int fd, std::string_view bytes, std::string_view name) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      throw Failure("cannot write", name, errno);
    }
    // Drops what was taken: if 60000 of 100000 bytes were written, the next call offers the other
    // 40000.
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

void WriteWholeFile(const std::string& path, std::string_view bytes) {
  FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | kOpenFlags, 0666));
  if (file.get() < 0) throw Failure("cannot write", Quoted(path), errno);
  WriteAll(file.get(), bytes, Quoted(path));
  // The destructor ignores the result of closing, yet some file systems report a failed write only
  // then.
  if (const int error = file.Close(); error != 0)
    throw Failure("cannot write", Quoted(path), error);
}

void WriteFileInPieces(
    const std::string& path,
    const std::function<void(const std::function<void(std::string_view)>&)>& fill) {
  FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | kOpenFlags, 0666));
  if (file.get() < 0) throw Failure("cannot write", Quoted(path), errno);
  struct stat status = {};
  // Asked while the descriptor is open, since Close forgets it. If fstat fails, the file counts as
  // not regular and is not removed.
  const bool regularFile = ::fstat(file.get(), &status) == 0 && S_ISREG(status.st_mode);
  try {
    // The function passed to fill refers to locals here, so fill must not keep it after returning.
    fill([&](std::string_view bytes) { WriteAll(file.get(), bytes, Quoted(path)); });
    if (const int error = file.Close(); error != 0) {
      throw Failure("cannot write", Quoted(path), error);
    }
  } catch (...) {
    // Only a file is taken away: a device or pipe written to stays.
    if (regularFile) ::unlink(path.c_str());
    // Passes on the same exception with its type, whether it came from writing, closing or fill
    // itself.
    throw;
  }
}

}  // namespace kestra
