// The POSIX side of the walk to a file the run writes: every name of the path opened in turn
// from the directory before it, never through a link; each link read and judged by the walk.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <string>

#include "base/platform.h"

namespace kestra::platform {

namespace {

namespace fs = std::filesystem;

constexpr int kMostLinks = 40;  // as the kernel allows when it follows them itself
// Opens of a last name that another account keeps changing between a link and something else.
constexpr int kMostSwaps = 100;
constexpr long kProcFileSystem = 0x9fa0;  // PROC_SUPER_MAGIC

int Fd(FileHandle file) { return static_cast<int>(file); }

// Closes a descriptor when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { Reset(-1); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  void Reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  int get() const { return fd_; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// The kernel's rule under fs.protected_symlinks: a link in a sticky directory that others may
// write to is followed only when it belongs to the user who follows it or to the directory's
// owner.
bool MayFollow(const struct stat& link, const struct stat& directory) {
  const bool shared = (directory.st_mode & S_ISVTX) != 0 && (directory.st_mode & S_IWOTH) != 0;
  return !shared || link.st_uid == ::geteuid() || link.st_uid == directory.st_uid;
}

// Links of /proc stand for open files (/proc/self/fd/1 for standard output), not for names: the
// system alone can follow them.
bool OnProc(int directory) {
  struct statfs system = {};
  return ::fstatfs(directory, &system) == 0 && static_cast<long>(system.f_type) == kProcFileSystem;
}

int FinalFlags(WalkOpen how) {
  switch (how) {
    case WalkOpen::ExistingForWriting:
      return O_WRONLY | O_NOCTTY;
    case WalkOpen::Write:
      return O_WRONLY | O_CREAT | O_NOCTTY;
    case WalkOpen::ReadWrite:
      return O_RDWR | O_CREAT | O_NOCTTY;
    case WalkOpen::Look:
      return O_WRONLY | O_NONBLOCK | O_NOCTTY;
  }
  return O_RDONLY;
}

void Split(const fs::path& path, std::deque<std::string>& names, bool atFront) {
  std::deque<std::string> parts;
  for (const fs::path& part : path.relative_path()) {
    if (!part.empty()) parts.push_back(part.native());  // a link's text may end in a slash
  }
  if (atFront) {
    names.insert(names.begin(), parts.begin(), parts.end());
  } else {
    names.insert(names.end(), parts.begin(), parts.end());
  }
}

// The path as named so far and what is still to walk, for the failure's message.
fs::path Reached(const fs::path& at, const std::deque<std::string>& names) {
  fs::path reached = at;
  for (const std::string& name : names) reached /= name;
  return reached;
}

}  // namespace

int OpenByWalk(const fs::path& path, WalkOpen how, FilePlace& place, fs::path& reached,
               fs::path& refused) {
  std::deque<std::string> names;
  Split(path, names, false);
  fs::path at = path.has_root_directory() ? path.root_path() : fs::path();
  Descriptor directory(
      ::open(path.has_root_directory() ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (directory.get() < 0) return errno;
  auto failed = [&](const std::string& name, int error) {
    names.push_front(name);
    reached = Reached(at, names);
    return error;
  };
  auto found = [&](const std::string& name, int file) {
    place.file = file;
    place.directory = directory.Release();
    place.directoryPath = at;
    place.name = name;
    return 0;
  };
  const bool creates = how == WalkOpen::Write || how == WalkOpen::ReadWrite;
  int links = 0;
  int swaps = 0;
  while (!names.empty()) {
    const std::string name = names.front();
    names.pop_front();
    const bool last = names.empty();
    Descriptor opened;
    if (last && how == WalkOpen::Look) {
      // Only looked at: a pipe or a device is not opened (its reader would see an end), a
      // plain file is opened for writing, which changes nothing in it, to learn whether a run
      // may write it; a link is judged and followed below.
      opened.Reset(::openat(directory.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
      if (opened.get() < 0) return errno == ENOENT ? found(name, -1) : failed(name, errno);
      struct stat seen = {};
      if (::fstat(opened.get(), &seen) != 0) return failed(name, errno);
      if (S_ISDIR(seen.st_mode)) return failed(name, EISDIR);
      if (S_ISREG(seen.st_mode)) {
        const int file = ::openat(directory.get(), name.c_str(),
                                  FinalFlags(how) | O_NOFOLLOW | O_CLOEXEC);
        return file >= 0 ? found(name, file) : failed(name, errno);
      }
      if (!S_ISLNK(seen.st_mode)) return found(name, opened.Release());
    } else if (last) {
      // Whatever is there now, opened once and never followed: what is decided about it is
      // decided on this descriptor.
      const int file =
          ::openat(directory.get(), name.c_str(), FinalFlags(how) | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (file >= 0) return found(name, file);
      const int error = errno;
      if (error == ENOENT && !creates) return found(name, -1);
      // A link, which the open does not follow (ELOOP, or EACCES for an open that would create
      // in a sticky directory): looked at as it is.
      if (error != ELOOP && error != EACCES) return failed(name, error);
      opened.Reset(::openat(directory.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
      struct stat seen = {};
      if (opened.get() < 0 || ::fstat(opened.get(), &seen) != 0 || !S_ISLNK(seen.st_mode)) {
        if (error == EACCES) return failed(name, error);
        // Another account changed the name between the two opens: it is opened again.
        if (++swaps > kMostSwaps) return failed(name, EAGAIN);
        names.push_front(name);
        continue;
      }
    } else {
      opened.Reset(::openat(directory.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
      if (opened.get() < 0) return failed(name, errno);
    }
    struct stat status = {};
    if (::fstat(opened.get(), &status) != 0) return failed(name, errno);
    if (S_ISLNK(status.st_mode)) {
      struct stat holder = {};
      if (::fstat(directory.get(), &holder) != 0) return failed(name, errno);
      if (!MayFollow(status, holder)) {
        refused = at / name;
        return EACCES;
      }
      if (++links > kMostLinks) return failed(name, ELOOP);
      if (OnProc(directory.get())) {
        const int followed =
            ::openat(directory.get(), name.c_str(), (last ? FinalFlags(how) : O_PATH) | O_CLOEXEC);
        if (followed < 0) return failed(name, errno);
        if (last) {
          place.file = followed;
          place.standsForOpenFile = true;
          return 0;
        }
        at /= name;
        directory.Reset(followed);
        continue;
      }
      std::string target(PATH_MAX, '\0');
      const ssize_t length = ::readlinkat(opened.get(), "", target.data(), target.size());
      if (length < 0) return failed(name, errno);
      target.resize(static_cast<size_t>(length));
      const fs::path linked(target);
      Split(linked, names, true);
      if (linked.has_root_directory()) {
        at = linked.root_path();
        directory.Reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (directory.get() < 0) return errno;
      }
      continue;
    }
    if (!S_ISDIR(status.st_mode)) return failed(name, ENOTDIR);
    at /= name;
    directory.Reset(opened.Release());
  }
  return ENOENT;  // an empty path
}

void ClosePlace(FilePlace& place) {
  if (place.file != kNoFile) ::close(Fd(place.file));
  if (place.directory != kNoFile) ::close(Fd(place.directory));
  place = FilePlace{};
}

int OpenFileIn(const FilePlace& place, const fs::path& name, OpenMode mode, FileHandle& file) {
  int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK;
  if (mode == OpenMode::CreateNew || mode == OpenMode::CreateNewPrivate) {
    flags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
  }
  const int fd = ::openat(Fd(place.directory), name.c_str(), flags | O_CLOEXEC,
                          mode == OpenMode::CreateNewPrivate ? 0600 : 0666);
  if (fd < 0) return errno;
  file = fd;
  return 0;
}

namespace {

// A change of the directory's names is on the disk once the directory is.
void SyncDirectoryOf(const FilePlace& place) {
  const int flushed = ::openat(Fd(place.directory), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (flushed >= 0) {
    ::fsync(flushed);
    ::close(flushed);
  }
}

}  // namespace

int RenameIn(const FilePlace& place, const fs::path& from, const fs::path& to) {
  const int directory = Fd(place.directory);
  if (::renameat(directory, from.c_str(), directory, to.c_str()) != 0) return errno;
  SyncDirectoryOf(place);
  return 0;
}

int RemoveIn(const FilePlace& place, const fs::path& name) {
  return ::unlinkat(Fd(place.directory), name.c_str(), 0) == 0 ? 0 : errno;
}

int RemoveOnDiskIn(const FilePlace& place, const fs::path& name) {
  if (const int error = RemoveIn(place, name)) return error;
  SyncDirectoryOf(place);
  return 0;
}

int NamesIn(const FilePlace& place, std::vector<fs::path>& names) {
  const int listed = ::openat(Fd(place.directory), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return errno;
  DIR* entries = ::fdopendir(listed);
  if (entries == nullptr) {
    const int error = errno;
    ::close(listed);
    return error;
  }
  while (const dirent* entry = ::readdir(entries)) names.emplace_back(entry->d_name);
  ::closedir(entries);
  return 0;
}

int MayCreateIn(const FilePlace& place) {
  return ::faccessat(Fd(place.directory), ".", W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
}

}  // namespace kestra::platform
