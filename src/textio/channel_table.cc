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
constexpr std::string_view kRefusedLink =
    "a symbolic link of another account in a sticky directory that others may write to, not "
    "followed";
constexpr std::string_view kReservedName = "a device name on Windows, not a file";

// The <cerrno> code of a failure the file system library reported.
int ErrnoOf(const std::error_code& error) {
  if (!error) return 0;
  const std::error_condition condition = error.default_error_condition();
  return condition.category() == std::generic_category() ? condition.value() : EIO;
}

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
  namespace fs = std::filesystem;
  const std::string path(name);
  const fs::path resolved = ResolveForFreeChannel(channel, name, FileAction::Create);
  if constexpr (platform::kFileNamesIgnoreCase) {
    if (IsReservedDeviceName(platform::DosNameOfPath(resolved.filename()))) {
      throw RunFailure(channel, path, kReservedName, FileAction::Create, HostFileName(resolved));
    }
  }
  int loop = 0;
  fs::path refused;
  const fs::path target = FollowLinksAsTheKernel(resolved, loop, refused);
  if (!refused.empty()) {
    throw RunFailure(channel, path, kRefusedLink, FileAction::Create, HostFileName(refused));
  }
  if (loop != 0) {
    throw RunFailure(channel, path, platform::ErrorText(loop), FileAction::Create,
                     HostFileName(resolved));
  }
  // Failures name the report the replacement is for, not its temporary file.
  const std::string hostName = HostFileName(target);
  // What the name is as the system sees it, through its links.
  std::error_code missing;
  const fs::file_status status = fs::status(resolved, missing);
  platform::FileHandle report = platform::kNoFile;
  if (fs::exists(status)) {
    // A pipe or a device cannot be replaced (and a directory is refused there), nor can a link
    // that stands for an open file rather than a name (/dev/stdout): they are written in place.
    std::error_code unlike;
    if (!fs::is_regular_file(status) || !fs::equivalent(resolved, target, unlike) || unlike) {
      return OpenForOutput(channel, name);
    }
    // As when the report was written in place, one the run may not write is refused; opening
    // it for writing changes nothing in it.
    std::string ignored;
    report = OpenFile(channel, name, platform::OpenMode::Write, FileAction::Create, ignored);
  } else if (const int error = ErrnoOf(missing); error != ENOENT) {
    throw RunFailure(channel, path, platform::ErrorText(error), FileAction::Create, hostName);
  }
  auto replacement = std::make_unique<ReplacementFile>();
  platform::FileHandle file = platform::kNoFile;
  if (const int error = replacement->Create(target, report, file)) {
    // An unfinished copy of a run that died, failing again, names the file that holds it whole.
    if (!replacement->kept().empty()) {
      throw RunFailure(channel, path,
                       platform::ErrorText(error) + "; the whole new file is kept in '" +
                           HostFileName(replacement->kept()) + "'",
                       FileAction::Write, hostName);
    }
    // A missing directory is told as before, by the report's name; a directory that is there
    // but takes no new file is named itself, as the report may well be writable.
    if (error == ENOENT) {
      throw RunFailure(channel, path, platform::ErrorText(error), FileAction::Create, hostName);
    }
    const fs::path directory = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    throw RunFailure(channel, path, platform::ErrorText(error), FileAction::CreateIn,
                     HostFileName(directory));
  }
  Channel& slot = At(channel);
  if (report == platform::kNoFile) {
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
  char tail[kAppendSearchBytes];
  size_t got = 0;
  const uint64_t from = size > kAppendSearchBytes ? size - kAppendSearchBytes : 0;
  if (size > 0) {
    if (const int error = platform::ReadFileAt(file, from, tail, size - from, got)) fail(error);
    if (const void* mark = std::memchr(tail, kCtrlZ, got)) {
      start = from + static_cast<uint64_t>(static_cast<const char*>(mark) - tail);
    }
  }
  if (const int error = platform::SeekFile(file, start)) fail(error);
  Channel& slot = At(channel);
  slot.writer = std::make_unique<LineWriter>(file, path, channel, &watcher_);
  // An entry that does not fit leaves nothing of itself, and the bytes it was written over.
  if (info.isRegular) {
    const size_t at = start < size ? static_cast<size_t>(start - from) : got;
    slot.writer->KeepWholeOrNothing(start, std::string(tail + at, got - at));
  }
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
      std::string reason = platform::ErrorText(error);
      if (!replacement->kept().empty()) {
        reason += "; the whole new file is kept in '" + HostFileName(replacement->kept()) + "'";
      }
      throw RunFailure(channel, writer->name(), reason, FileAction::Write);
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
