// Opening, positioning and closing the files behind the channels.
#include "textio/channel_table.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <system_error>

#include "base/run_failure.h"
#include "textio/dos_name.h"
#include "textio/file_lock.h"
#include "textio/link_target.h"
#include "textio/same_file.h"

namespace kestra {

namespace {

constexpr uint64_t kAppendSearchBytes = 128;
constexpr char kCtrlZ = 26;
// Another run holds the error log's lock for the moment its entry takes; a holder that keeps it
// longer has hung, and the entry is written unlocked rather than not at all.
constexpr std::chrono::milliseconds kAppendLockPatience{10000};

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

std::filesystem::path ChannelTable::ResolveForFreeChannel(int channel, std::string_view name,
                                                          FileAction action) {
  const Channel& slot = At(channel);
  if (slot.reader || slot.writer) throw RunFailure(channel, name, "channel already open");
  try {
    return ResolveDosName(directory_, name);
  } catch (const UnmappedDrive& drive) {
    throw RunFailure(channel, name, drive.what(), action);
  }
}

platform::FileHandle ChannelTable::OpenFile(int channel, std::string_view name,
                                            platform::OpenMode mode, FileAction action,
                                            std::string& hostName) {
  const std::string path(name);
  const std::filesystem::path resolved = ResolveForFreeChannel(channel, name, action);
  hostName = HostFileName(resolved);
  // Opening a named pipe waits for its other end: the screen shows the latest state first.
  std::error_code notThere;
  if (watcher_ && std::filesystem::is_fifo(std::filesystem::status(resolved, notThere))) {
    watcher_(FileWait::Waiting);
  }
  platform::FileHandle file = platform::kNoFile;
  if (const int error = platform::OpenFile(resolved, mode, file)) {
    throw RunFailure(channel, path, platform::ErrorText(error), action, hostName);
  }
  platform::FileInfo info;
  std::optional<std::string> refusal;
  if (const int error = platform::FileInfoOf(file, info)) {
    refusal = platform::ErrorText(error);
  } else if (info.isDirectory) {
    refusal = platform::ErrorText(EISDIR);
  } else {
    for (const Channel& other : channels_) {
      if ((other.reader || other.writer) && other.identity == info.identity) {
        refusal = "file already open";
      }
    }
  }
  if (refusal) {
    platform::CloseFile(file);
    throw RunFailure(channel, path, *refusal, action, hostName);
  }
  At(channel).identity = info.identity;
  return file;
}

FieldReader& ChannelTable::OpenForInput(int channel, std::string_view name) {
  std::string path;
  const platform::FileHandle file =
      OpenFile(channel, name, platform::OpenMode::Read, FileAction::Open, path);
  Channel& slot = At(channel);
  slot.reader = std::make_unique<FieldReader>(file, path, channel, &watcher_);
  return *slot.reader;
}

LineWriter& ChannelTable::OpenForOutput(int channel, std::string_view name) {
  std::string path;
  const platform::FileHandle file =
      OpenFile(channel, name, platform::OpenMode::Write, FileAction::Create, path);
  // A character device such as /dev/null cannot be shortened and needs not be.
  platform::FileInfo info;
  if (platform::FileInfoOf(file, info) == 0 && info.isRegular) {
    if (const int error = platform::TruncateFile(file, 0)) {
      platform::CloseFile(file);
      throw RunFailure(channel, path, platform::ErrorText(error), FileAction::Create);
    }
  }
  Channel& slot = At(channel);
  slot.writer = std::make_unique<LineWriter>(file, path, channel, &watcher_);
  return *slot.writer;
}

LineWriter& ChannelTable::OpenForReplacement(int channel, std::string_view name) {
  const std::string path(name);
  const std::filesystem::path resolved = ResolveForFreeChannel(channel, name, FileAction::Create);
  int loop = 0;
  const std::filesystem::path target = FollowLinks(resolved, loop);
  if (loop != 0) {
    throw RunFailure(channel, path, platform::ErrorText(loop), FileAction::Create,
                     HostFileName(resolved));
  }
  // Failures name the report the replacement is for, not its temporary file.
  const std::string hostName = HostFileName(target);
  std::error_code missing;
  const std::filesystem::file_status status = std::filesystem::status(target, missing);
  std::optional<std::filesystem::perms> previous;
  if (std::filesystem::exists(status)) {
    // A pipe or a device cannot be replaced (and a directory is refused there).
    if (!std::filesystem::is_regular_file(status)) return OpenForOutput(channel, name);
    // As when the report was written in place, one the run may not write is refused; opening
    // it for writing changes nothing in it.
    std::string ignored;
    platform::CloseFile(
        OpenFile(channel, name, platform::OpenMode::Write, FileAction::Create, ignored));
    previous = status.permissions();
  }
  auto replacement = std::make_unique<ReplacementFile>();
  platform::FileHandle file = platform::kNoFile;
  if (const int error = replacement->Create(target, previous, file)) {
    // Where the directory exists, the report itself may be writable: what failed is its
    // directory.
    std::string reason = platform::ErrorText(error);
    if (error != ENOENT && error != ENOTDIR) {
      const std::string directory = HostFileName(target.parent_path());
      reason = "a temporary file cannot be made in its directory '" +
               (directory.empty() ? std::string(".") : directory) + "': " + reason;
    }
    throw RunFailure(channel, path, reason, FileAction::Create, hostName);
  }
  Channel& slot = At(channel);
  if (!previous) {
    platform::FileInfo info;
    if (platform::FileInfoOf(file, info) == 0) slot.identity = info.identity;
  }
  slot.writer = std::make_unique<LineWriter>(file, hostName, channel, &watcher_);
  slot.replacement = std::move(replacement);
  return *slot.writer;
}

LineWriter& ChannelTable::OpenForAppend(int channel, std::string_view name) {
  std::string path;
  const platform::FileHandle file =
      OpenFile(channel, name, platform::OpenMode::ReadWrite, FileAction::Open, path);
  auto fail = [&](int error) {
    platform::CloseFile(file);
    throw RunFailure(channel, path, platform::ErrorText(error), FileAction::Open);
  };
  // Overlapping runs take turns from finding the append point to the close, so that no entry
  // is written over another.
  LockFileWithin(file, kAppendLockPatience);
  platform::FileInfo info;
  if (const int error = platform::FileInfoOf(file, info)) fail(error);
  const uint64_t size = info.size;
  uint64_t start = size;
  if (size > 0) {
    const uint64_t from = size > kAppendSearchBytes ? size - kAppendSearchBytes : 0;
    char tail[kAppendSearchBytes];
    size_t got = 0;
    if (const int error = platform::ReadFileAt(file, from, tail, size - from, got)) fail(error);
    if (const void* mark = std::memchr(tail, kCtrlZ, got)) {
      start = from + static_cast<uint64_t>(static_cast<const char*>(mark) - tail);
    }
  }
  if (const int error = platform::SeekFile(file, start)) fail(error);
  Channel& slot = At(channel);
  slot.writer = std::make_unique<LineWriter>(file, path, channel, &watcher_);
  return *slot.writer;
}

FieldReader& ChannelTable::Reader(int channel) {
  Channel& slot = At(channel);
  if (!slot.reader)
    throw RunFailure(channel, "channel " + std::to_string(channel), "not open for input");
  return *slot.reader;
}

LineWriter& ChannelTable::Writer(int channel) {
  Channel& slot = At(channel);
  if (!slot.writer)
    throw RunFailure(channel, "channel " + std::to_string(channel), "not open for output");
  return *slot.writer;
}

bool ChannelTable::NameOneFile(std::string_view first, std::string_view second) const {
  return kestra::NameOneFile(directory_, first, second);
}

void ChannelTable::CloseChannel(int channel) {
  Channel& slot = At(channel);
  std::unique_ptr<FieldReader> reader = std::move(slot.reader);
  std::unique_ptr<LineWriter> writer = std::move(slot.writer);
  // Destroyed on the way out, a replacement that was not committed is removed.
  std::unique_ptr<ReplacementFile> replacement = std::move(slot.replacement);
  if (reader) reader->Close();
  if (writer) writer->Close();
  if (replacement) {
    if (const int error = replacement->Commit()) {
      throw RunFailure(channel, writer->name(), platform::ErrorText(error), FileAction::Write);
    }
  }
}

void ChannelTable::AbandonChannel(int channel) {
  Channel& slot = At(channel);
  if (!slot.replacement) {
    CloseChannel(channel);
    return;
  }
  std::unique_ptr<LineWriter> writer = std::move(slot.writer);
  std::unique_ptr<ReplacementFile> replacement = std::move(slot.replacement);
  writer->Abandon();
  replacement->Discard();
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
