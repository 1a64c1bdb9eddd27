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
#include "textio/same_file.h"

namespace kestra {

namespace {

// This is both how far back OpenForAppend looks for a Ctrl-Z and the size of its stack buffer. The
// read there is cut to the same number, so it cannot run past the buffer.
constexpr uint64_t kAppendSearchBytes = 128;
constexpr char kCtrlZ = 26;
// Another run holds the error log's lock for the moment its entry takes; a holder that keeps it
// longer has hung, and the entry is written unlocked rather than not at all.
constexpr std::chrono::milliseconds kAppendLockPatience{10000};
constexpr std::string_view kRefusedLink =
    "a symbolic link of another account in a sticky directory that others may write to, not "
    "followed";
constexpr std::string_view kReservedName = "a device name on Windows, not a file";

}  // namespace

// Names given later are resolved against directory. A channel counts as open while its slot holds
// a reader or a writer. A replacement is set only together with a writer, so it is not asked about
// separately.
ChannelTable::ChannelTable(std::filesystem::path directory) : directory_(std::move(directory)) {}

// Throws for 0 and 256 alike. There is no file name to report yet, so the failure is named after
// the channel itself.
ChannelTable::Channel& ChannelTable::At(int channel) {
  if (channel < 1 || channel > 255) {
    throw RunFailure(channel, "channel " + std::to_string(channel), "no such channel");
  }
  // The array has 256 slots so that the channel number is the index; slot 0 stays unused.
  return channels_[static_cast<size_t>(channel)];
}

// A number out of range is simply not open here, where At would throw.
bool ChannelTable::IsOpen(int channel) const {
  if (channel < 1 || channel > 255) return false;
  const Channel& c = channels_[static_cast<size_t>(channel)];
  return c.reader || c.writer;
}

// The channel is checked before the name, so a channel in use is reported even when the name is
// bad too. An unmapped drive becomes a RunFailure, so that callers meet one kind of failure.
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

// The caller owns the returned handle. hostName is set before the open is tried, so that a failed
// open can already report it.
platform::FileHandle ChannelTable::OpenFile(int channel, std::string_view name,
                                            platform::OpenMode mode, FileAction action,
                                            std::string& hostName) {
  const std::string path(name);
  const std::filesystem::path resolved = ResolveForFreeChannel(channel, name, action);
  hostName = HostFileName(resolved);
  // Opening a named pipe waits for its other end: the screen shows the latest state first.
  std::error_code notThere;
  // The status call follows links, so a link to a pipe counts as a pipe. It reports through an
  // error code instead of throwing: a missing file is left for the open below to report.
  if (watcher_ && std::filesystem::is_fifo(std::filesystem::status(resolved, notThere))) {
    watcher_(FileWait::Waiting);
  }
  platform::FileHandle file = platform::kNoFile;
  if (const int error = platform::OpenFile(resolved, mode, file)) {
    throw RunFailure(channel, path, platform::ErrorText(error), action, hostName);
  }
  Claim(channel, path, file, action, hostName);
  return file;
}

// Compares files by the identity of the open handle, not by name, so two names for one file are
// caught. On failure the handle is already closed when the exception leaves, and the caller must
// not close it again. The channel's own slot must still be free, or it would be compared with
// itself.
void ChannelTable::Claim(int channel, const std::string& path, platform::FileHandle file,
                         FileAction action, const std::string& hostName) {
  platform::FileInfo info;
  std::optional<std::string> refusal;
  if (const int error = platform::FileInfoOf(file, info)) {
    refusal = platform::ErrorText(error);
  } else if (info.isDirectory) {
    refusal = platform::ErrorText(EISDIR);
  } else {
    for (const Channel& other : channels_) {
      // A closed channel keeps the identity of its last file, so the identity counts only while a
      // reader or writer is there.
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
}

FieldReader& ChannelTable::OpenForInput(int channel, std::string_view name) {
  std::string path;
  const platform::FileHandle file =
      OpenFile(channel, name, platform::OpenMode::Read, FileAction::Open, path);
  Channel& slot = At(channel);
  // The reader takes over the handle and closes it. It gets the address of watcher_, not a copy,
  // so a watcher set later also reaches channels already open; the table must therefore outlive
  // its readers and stay where it is.
  slot.reader = std::make_unique<FieldReader>(file, path, channel, &watcher_);
  return *slot.reader;
}

platform::FilePlace ChannelTable::Reach(int channel, std::string_view name,
                                        const std::filesystem::path& resolved,
                                        platform::WalkOpen how, FileAction action) {
  const std::string path(name);
  // Opening a named pipe waits for its other end: the screen shows the latest state first.
  std::error_code notThere;
  // Look does not wait for a pipe's other end, so no wait is announced for it.
  if (watcher_ && how != platform::WalkOpen::Look &&
      std::filesystem::is_fifo(std::filesystem::status(resolved, notThere))) {
    watcher_(FileWait::Waiting);
  }
  platform::FilePlace place;
  // Starts as the resolved path so that a failure has a name to report even if the walk leaves it
  // unchanged.
  std::filesystem::path reached = resolved;
  std::filesystem::path refused;
  const int error = platform::OpenByWalk(resolved, how, place, reached, refused);
  // Tested before the error number, because a refused link has its own wording and is named by the
  // link, not by the path reached.
  if (!refused.empty()) {
    throw RunFailure(channel, path, kRefusedLink, action, HostFileName(refused));
  }
  if (error != 0) {
    throw RunFailure(channel, path, platform::ErrorText(error), action, HostFileName(reached));
  }
  return place;
}

std::filesystem::path ChannelTable::ResolveForReplacement(int channel, std::string_view name) {
  std::filesystem::path resolved = ResolveForFreeChannel(channel, name, FileAction::Create);
  if constexpr (platform::kFileNamesIgnoreCase) {
    // Only the last name of the path is tested: SUB\NUL.TXT is refused, while a platform whose
    // file names heed case takes it as an ordinary name.
    if (IsReservedDeviceName(platform::DosNameOfPath(resolved.filename()))) {
      throw RunFailure(channel, name, kReservedName, FileAction::Create, HostFileName(resolved));
    }
  }
  return resolved;
}

namespace {

// A directory that is there but takes no new file is named itself, as the report may well be
// writable; a missing one is told by the report's name.
RunFailure CreationFailure(int channel, std::string_view name, int error,
                           const platform::FilePlace& place) {
  if (error == ENOENT) {
    return RunFailure(channel, name, platform::ErrorText(error), FileAction::Create,
                      HostFileName(place.directoryPath / place.name));
  }
  // An empty directory path means the working directory, which is reported as "." so that the
  // message has something to name.
  const std::filesystem::path directory =
      place.directoryPath.empty() ? std::filesystem::path(".") : place.directoryPath;
  return RunFailure(channel, name, platform::ErrorText(error), FileAction::CreateIn,
                    HostFileName(directory));
}

// A pipe or a device cannot be replaced, nor can a file that a link of /proc stands for
// (/dev/stdout): they are written where they are.
bool WrittenInPlace(const platform::FilePlace& place) {
  platform::FileInfo info;
  // A file that does not exist yet gives false and so gets a replacement. One whose information
  // cannot be read is also treated as a plain file, unless it stands for an open one.
  return place.file != platform::kNoFile &&
         (place.standsForOpenFile ||
          (platform::FileInfoOf(place.file, info) == 0 && !info.isRegular));
}

}  // namespace

LineWriter& ChannelTable::OpenForOutput(int channel, std::string_view name) {
  const std::string path(name);
  const std::filesystem::path resolved = ResolveForFreeChannel(channel, name, FileAction::Create);
  platform::FilePlace place =
      Reach(channel, name, resolved, platform::WalkOpen::Write, FileAction::Create);
  return WriteInPlace(channel, path, HostFileName(resolved), place);
}

LineWriter& ChannelTable::WriteInPlace(int channel, const std::string& path,
                                       const std::string& hostName, platform::FilePlace& place) {
  const platform::FileHandle file = place.file;
  // The handle is taken out of place first, so that closing the place leaves the file open for the
  // writer.
  place.file = platform::kNoFile;
  platform::ClosePlace(place);
  // Claimed before it is emptied: a file open on another channel is refused with its contents
  // still intact.
  Claim(channel, path, file, FileAction::Create, hostName);
  // A character device such as /dev/null cannot be shortened and needs not be.
  platform::FileInfo info;
  if (platform::FileInfoOf(file, info) == 0 && info.isRegular) {
    if (const int error = platform::TruncateFile(file, 0)) {
      // No writer owns the handle yet, so it is closed by hand before the throw.
      platform::CloseFile(file);
      throw RunFailure(channel, hostName, platform::ErrorText(error), FileAction::Create);
    }
  }
  Channel& slot = At(channel);
  slot.writer = std::make_unique<LineWriter>(file, hostName, channel, &watcher_);
  return *slot.writer;
}

LineWriter& ChannelTable::OpenForReplacement(int channel, std::string_view name) {
  const std::string path(name);
  const std::filesystem::path resolved = ResolveForReplacement(channel, name);
  platform::FilePlace place = Reach(channel, name, resolved,
                                    platform::WalkOpen::ExistingForWriting, FileAction::Create);
  if (WrittenInPlace(place)) return WriteInPlace(channel, path, HostFileName(resolved), place);
  // Failures name the report the replacement is for, not its temporary file.
  const std::string hostName = HostFileName(place.directoryPath / place.name);
  // An existing file is claimed although its replacement is what gets written, so that a file open
  // on another channel is not replaced under it. A new file has no handle to claim.
  if (place.file != platform::kNoFile) {
    try {
      Claim(channel, path, place.file, FileAction::Create, hostName);
    } catch (const RunFailure&) {
      place.file = platform::kNoFile;  // closed by Claim
      platform::ClosePlace(place);
      throw;
    }
  }
  // Create takes place over, so the directory and name that CreationFailure needs are copied
  // before the move. The copy carries no handles.
  const platform::FilePlace where{platform::kNoFile, place.directoryPath, place.name,
                                  platform::kNoFile, false};
  // Must also be read before place is moved from.
  const bool replaces = place.file != platform::kNoFile;
  auto replacement = std::make_unique<ReplacementFile>();
  platform::FileHandle file = platform::kNoFile;
  if (const int error = replacement->Create(std::move(place), file)) {
    // An unfinished copy of a run that died, failing again, names the file that holds it whole.
    if (!replacement->kept().empty()) {
      throw RunFailure(channel, path,
                       platform::ErrorText(error) + "; the whole new file is kept in '" +
                           HostFileName(replacement->kept()) + "'",
                       FileAction::Write, hostName);
    }
    throw CreationFailure(channel, path, error, where);
  }
  Channel& slot = At(channel);
  // An existing file leaves its own identity in the slot, set by Claim, so opening it on another
  // channel is refused while the new version is being written. A new file has none, so the
  // identity of the file being written stands in.
  if (!replaces) {
    platform::FileInfo info;
    if (platform::FileInfoOf(file, info) == 0) slot.identity = info.identity;
  }
  slot.writer = std::make_unique<LineWriter>(file, hostName, channel, &watcher_);
  // Kept in the slot until the channel is closed or abandoned, which decides whether the new
  // version becomes the file.
  slot.replacement = std::move(replacement);
  return *slot.writer;
}

std::string ChannelTable::CheckReplacement(int channel, std::string_view name,
                                           std::vector<std::string>& unfinishedCopies) {
  const std::filesystem::path resolved = ResolveForReplacement(channel, name);
  platform::FilePlace place =
      Reach(channel, name, resolved, platform::WalkOpen::Look, FileAction::Create);
  const bool inPlace = WrittenInPlace(place);
  // Writing in place adds no file to the directory, so the directory is not asked.
  const int creation = inPlace ? 0 : platform::MayCreateIn(place);
  if (!inPlace && place.file != platform::kNoFile) {
    // Names are added to whatever the caller's list already holds, and stay there even if this
    // check then throws.
    for (const std::filesystem::path& copy : ReplacementFile::UnfinishedCopies(place)) {
      unfinishedCopies.push_back(HostFileName(place.directoryPath / copy));
    }
  }
  std::optional<RunFailure> failure;
  // Built while place still holds its names, but thrown only after place is closed, so that a
  // failure leaves no handle open.
  if (creation != 0) failure = CreationFailure(channel, name, creation, place);
  platform::ClosePlace(place);
  if (failure) throw *failure;
  return HostFileName(resolved);
}

LineWriter& ChannelTable::OpenForAppend(int channel, std::string_view name) {
  const std::filesystem::path resolved = ResolveForFreeChannel(channel, name, FileAction::Open);
  const std::string path = HostFileName(resolved);
  platform::FilePlace place =
      Reach(channel, name, resolved, platform::WalkOpen::ReadWrite, FileAction::Open);
  const platform::FileHandle file = place.file;
  place.file = platform::kNoFile;
  platform::ClosePlace(place);
  Claim(channel, std::string(name), file, FileAction::Open, path);
  // For failures between Claim and the making of the writer, while nothing else would close the
  // handle.
  auto fail = [&](int error) {
    platform::CloseFile(file);
    throw RunFailure(channel, path, platform::ErrorText(error), FileAction::Open);
  };
  // Overlapping runs take turns from finding the append point to the close, so that no entry
  // is written over another.
  LockFileWithin(file, kAppendLockPatience);
  platform::FileInfo info;
  // The size is read after the lock attempt, so that an entry another run added while this one
  // waited is counted.
  if (const int error = platform::FileInfoOf(file, info)) fail(error);
  const uint64_t size = info.size;
  uint64_t start = size;
  char tail[kAppendSearchBytes];
  size_t got = 0;
  // With 1000 bytes the search starts at 872 and reads 128; with 100 bytes it starts at 0 and
  // reads them all.
  const uint64_t from = size > kAppendSearchBytes ? size - kAppendSearchBytes : 0;
  if (size > 0) {
    if (const int error = platform::ReadFileAt(file, from, tail, size - from, got)) fail(error);
    // The search runs forward, so the earliest mark in the tail wins. Found at index 28 of a tail
    // read from 872, it gives a start of 900, and the new text overwrites the mark.
    if (const void* mark = std::memchr(tail, kCtrlZ, got)) {
      start = from + static_cast<uint64_t>(static_cast<const char*>(mark) - tail);
    }
  }
  if (const int error = platform::SeekFile(file, start)) fail(error);
  Channel& slot = At(channel);
  slot.writer = std::make_unique<LineWriter>(file, path, channel, &watcher_);
  // An entry that does not fit leaves nothing of itself, and the bytes it was written over.
  if (info.isRegular) {
    // Picks the old bytes that the entry may overwrite, to be put back if it fails. With 1000
    // bytes and a start of 900, at is 28 and the last 100 bytes are kept. Without a mark, at
    // equals got and the kept string is empty.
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
  // The qualifier is needed: inside the class the member of the same name hides the free function.
  return kestra::NameOneFile(directory_, first, second);
}

// The slot is emptied before anything can fail, so the channel is free again even when this
// throws. The writer is closed before the commit, so its last bytes are in the temporary file by
// then; if that close throws, the commit is never reached. A channel that is not open passes
// through without effect.
void ChannelTable::CloseChannel(int channel) {
  Channel& slot = At(channel);
  std::unique_ptr<FieldReader> reader = std::move(slot.reader);
  std::unique_ptr<LineWriter> writer = std::move(slot.writer);
  // Destroyed on the way out, a replacement that was not committed is removed.
  std::unique_ptr<ReplacementFile> replacement = std::move(slot.replacement);
  if (reader) reader->Close();
  if (writer) writer->Close();
  if (replacement) {
    // A replacement always has a writer beside it, so the writer's name can be used in the
    // failure.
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
  // Both are moved out first, as in CloseChannel, and the writer is abandoned before the temporary
  // file under it is discarded.
  std::unique_ptr<LineWriter> writer = std::move(slot.writer);
  std::unique_ptr<ReplacementFile> replacement = std::move(slot.replacement);
  writer->Abandon();
  replacement->Discard();
}

// If channels 2 and 5 both fail, 5 is still closed and the failure of 2 is the one thrown. Only a
// RunFailure is held back this way; another exception leaves at once, with the later channels
// still open.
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
