// Opening, positioning and closing the files behind the channels.
#include "textio/channel_table.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "base/run_failure.h"
#include "textio/dos_name.h"

namespace kestra {

namespace {

constexpr off_t kAppendSearchBytes = 128;
constexpr char kCtrlZ = 26;

}  // namespace

ChannelTable::ChannelTable(std::filesystem::path directory) : directory_(std::move(directory)) {}

ChannelTable::Channel& ChannelTable::At(int channel) {
  if (channel < 1 || channel > 255) {
    throw RunFailure(channel, "channel " + std::to_string(channel), "no such channel");
  }
  return channels_[static_cast<size_t>(channel)];
}

bool ChannelTable::IsOpen(int channel) const {
  if (channel < 1 || channel > 255) return false;
  const Channel& c = channels_[static_cast<size_t>(channel)];
  return c.reader || c.writer;
}

int ChannelTable::OpenFile(int channel, std::string_view name, int flags, FileAction action,
                           std::string& hostName) {
  Channel& slot = At(channel);
  const std::string path(name);
  if (slot.reader || slot.writer) throw RunFailure(channel, path, "channel already open");
  std::filesystem::path resolved;
  try {
    resolved = ResolveDosName(directory_, name);
  } catch (const UnmappedDrive& drive) {
    throw RunFailure(channel, path, drive.what(), action);
  }
  hostName = HostFileName(resolved);
  const int fd = ::open(resolved.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) throw RunFailure(channel, path, std::strerror(errno), action, hostName);
  struct stat info;
  std::optional<std::string> refusal;
  if (fstat(fd, &info) != 0) {
    refusal = std::strerror(errno);
  } else if (S_ISDIR(info.st_mode)) {
    refusal = std::strerror(EISDIR);
  } else {
    for (const Channel& other : channels_) {
      if ((other.reader || other.writer) && other.device == info.st_dev &&
          other.inode == info.st_ino) {
        refusal = "file already open";
      }
    }
  }
  if (refusal) {
    ::close(fd);
    throw RunFailure(channel, path, *refusal, action, hostName);
  }
  slot.device = info.st_dev;
  slot.inode = info.st_ino;
  return fd;
}

FieldReader& ChannelTable::OpenForInput(int channel, std::string_view name) {
  std::string path;
  const int fd = OpenFile(channel, name, O_RDONLY, FileAction::Open, path);
  Channel& slot = At(channel);
  slot.reader = std::make_unique<FieldReader>(fd, path, channel);
  return *slot.reader;
}

LineWriter& ChannelTable::OpenForOutput(int channel, std::string_view name) {
  std::string path;
  const int fd = OpenFile(channel, name, O_WRONLY | O_CREAT, FileAction::Create, path);
  // A character device such as /dev/null cannot be shortened and needs not be.
  struct stat info;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ftruncate(fd, 0) != 0) {
    const int error = errno;
    ::close(fd);
    throw RunFailure(channel, path, std::strerror(error), FileAction::Create);
  }
  Channel& slot = At(channel);
  slot.writer = std::make_unique<LineWriter>(fd, path, channel);
  return *slot.writer;
}

LineWriter& ChannelTable::OpenForAppend(int channel, std::string_view name) {
  std::string path;
  const int fd = OpenFile(channel, name, O_RDWR | O_CREAT, FileAction::Open, path);
  auto fail = [&](int error) {
    ::close(fd);
    throw RunFailure(channel, path, std::strerror(error), FileAction::Open);
  };
  const off_t size = ::lseek(fd, 0, SEEK_END);
  if (size < 0) fail(errno);
  off_t start = size;
  if (size > 0) {
    const off_t from = size > kAppendSearchBytes ? size - kAppendSearchBytes : 0;
    char tail[kAppendSearchBytes];
    const ssize_t got = ::pread(fd, tail, static_cast<size_t>(size - from), from);
    if (got < 0) fail(errno);
    if (const void* mark = std::memchr(tail, kCtrlZ, static_cast<size_t>(got))) {
      start = from + (static_cast<const char*>(mark) - tail);
    }
  }
  if (::lseek(fd, start, SEEK_SET) < 0) fail(errno);
  Channel& slot = At(channel);
  slot.writer = std::make_unique<LineWriter>(fd, path, channel);
  return *slot.writer;
}

FieldReader& ChannelTable::Reader(int channel) {
  Channel& slot = At(channel);
  if (!slot.reader) throw RunFailure(channel, "channel " + std::to_string(channel), "not open for input");
  return *slot.reader;
}

LineWriter& ChannelTable::Writer(int channel) {
  Channel& slot = At(channel);
  if (!slot.writer) throw RunFailure(channel, "channel " + std::to_string(channel), "not open for output");
  return *slot.writer;
}

void ChannelTable::CloseChannel(int channel) {
  Channel& slot = At(channel);
  std::unique_ptr<FieldReader> reader = std::move(slot.reader);
  std::unique_ptr<LineWriter> writer = std::move(slot.writer);
  if (reader) reader->Close();
  if (writer) writer->Close();
}

void ChannelTable::CloseAll() {
  std::optional<RunFailure> first;
  for (int channel = 1; channel <= 255; ++channel) {
    if (!IsOpen(channel)) continue;
    try {
      CloseChannel(channel);
    } catch (const RunFailure& failure) {
      if (!first) first = failure;
    }
  }
  if (first) throw *first;
}

}  // namespace kestra
