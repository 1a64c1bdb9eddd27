// Temporary files and their leftovers.
#include "textio/replacement_file.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "textio/file_lock.h"

namespace kestra {

namespace {

namespace fs = std::filesystem;
using NativeName = fs::path::string_type;

constexpr std::string_view kInfix = ".kestra-";
constexpr std::string_view kSuffix = ".tmp";
constexpr std::string_view kCompleteSuffix = ".done";
constexpr size_t kTokenLength = 12;
constexpr std::string_view kTokenDigits = "0123456789abcdef";
// The most characters of the target's name that start a temporary name: with the rest, 57,
// well inside the 255 that file systems allow.
constexpr size_t kMostNameStart = 32;
constexpr int kNameAttempts = 100;
constexpr size_t kCopyBlockSize = size_t{256} * 1024;
// Only a run removing a dead run's leftover holds another's lock, and only for a moment.
constexpr std::chrono::milliseconds kLockPatience{2000};

// kTokenLength hexadecimal digits that no other run is likely to pick; the exclusive creation
// settles the rare clash.
std::string RunToken() {
  uint64_t bits =
      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  try {
    std::random_device device;
    bits ^= (uint64_t{device()} << 32) ^ device();
  } catch (const std::exception&) {
    // The clock alone, and the next attempt on a clash.
  }
  bits *= 0x9E3779B97F4A7C15;
  std::string token(kTokenLength, '0');
  for (char& digit : token) {
    digit = kTokenDigits[(bits >> 60) & 15];
    bits <<= 4;
  }
  return token;
}

// A byte inside a UTF-8 character, or the second half of a UTF-16 pair: no place to cut.
[[maybe_unused]] bool InsideCharacter(char unit) {
  return (static_cast<unsigned char>(unit) & 0xC0) == 0x80;
}
[[maybe_unused]] bool InsideCharacter(wchar_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The start of a target's name that its temporary names begin with, then ".kestra-".
NativeName NameStart(const fs::path& targetName) {
  const NativeName& name = targetName.native();
  size_t cut = std::min(name.size(), kMostNameStart);
  while (cut > 0 && cut < name.size() && InsideCharacter(name[cut])) --cut;
  fs::path start(name.substr(0, cut));
  start += std::string(kInfix);
  return start.native();
}

// A leftover is removed only while this run holds its lock, so never while its own run lives,
// and only when it is the run's user's: another account's file is not this run's to remove.
void RemoveIfDead(const platform::FilePlace& place, const fs::path& leftover) {
  platform::FileHandle file = platform::kNoFile;
  if (platform::OpenFileIn(place, leftover, platform::OpenMode::Read, file) != 0) return;
  bool locked = false;
  platform::FileInfo info;
  if (platform::FileInfoOf(file, info) == 0 && info.isRegular && info.links > 0 &&
      platform::IsOwnFile(info) && platform::TryLockFile(file, locked) == 0 && locked) {
    platform::RemoveIn(place, leftover);
  }
  platform::CloseFile(file);
}

void RemoveLeftovers(const platform::FilePlace& place) {
  std::vector<fs::path> names;
  platform::NamesIn(place, names);
  for (const fs::path& name : names) {
    if (ReplacementFile::IsTemporaryName(name, place.name)) RemoveIfDead(place, name);
  }
}

// The token's digits: those RunToken gives.
template <typename Unit>
bool IsTokenDigit(Unit unit) {
  return (unit >= '0' && unit <= '9') || (unit >= 'a' && unit <= 'f');
}

// Whether text is start, a token, then suffix.
bool IsNameOfToken(const NativeName& text, const NativeName& start, const NativeName& suffix) {
  if (text.size() != start.size() + kTokenLength + suffix.size() ||
      text.compare(0, start.size(), start) != 0 ||
      text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return false;
  }
  return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(start.size()),
                     text.begin() + static_cast<std::ptrdiff_t>(start.size() + kTokenLength),
                     [](auto unit) { return IsTokenDigit(unit); });
}

// What follows the token in the complete name of a copy over the file numbered file.
NativeName CompleteSuffix(uint64_t file) {
  // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) inside "." + std::string.
  std::string suffix(".");
  suffix.append(std::to_string(file)).append(kCompleteSuffix);
  return fs::path(suffix).native();
}

// The complete file of an unfinished copy over the report numbered file, open and locked, or
// kNoFile when it is not one this run may copy: only a regular file of one name (so never a
// second name of some other file), opened without following a link, that is this user's own
// and that no live run holds.
platform::FileHandle OpenUnfinished(const platform::FilePlace& place, const fs::path& name,
                                    uint64_t file) {
  platform::FileHandle handle = platform::kNoFile;
  if (platform::OpenFileIn(place, name, platform::OpenMode::Read, handle) != 0) {
    return platform::kNoFile;
  }
  bool locked = false;
  platform::FileInfo info;
  // A file system without locks cannot tell a live run's copy: copying the same bytes over
  // it again changes nothing.
  if (platform::FileInfoOf(handle, info) == 0 && info.isRegular && info.links == 1 &&
      info.identity.file != file && platform::IsOwnFile(info) &&
      platform::TryLockFile(handle, locked) == 0) {
    return handle;
  }
  platform::CloseFile(handle);
  return platform::kNoFile;
}

// The names IsCompleteName describes in the place's directory for its report numbered file,
// oldest first.
std::vector<fs::path> CompleteFilesOf(const platform::FilePlace& place, uint64_t file) {
  std::vector<fs::path> names;
  platform::NamesIn(place, names);
  std::vector<std::pair<fs::file_time_type, fs::path>> found;
  for (fs::path& name : names) {
    if (!ReplacementFile::IsCompleteName(name, place.name, file)) continue;
    // The order only: a name swapped meanwhile is judged on its open handle.
    std::error_code unknown;
    found.emplace_back(fs::last_write_time(place.directoryPath / name, unknown), std::move(name));
  }
  std::sort(found.begin(), found.end());
  std::vector<fs::path> complete;
  complete.reserve(found.size());
  for (auto& entry : found) complete.push_back(std::move(entry.second));
  return complete;
}

}  // namespace

bool ReplacementFile::IsTemporaryName(const fs::path& name, const fs::path& targetName) {
  return IsNameOfToken(name.native(), NameStart(targetName),
                       fs::path(std::string(kSuffix)).native());
}

bool ReplacementFile::IsCompleteName(const fs::path& name, const fs::path& targetName,
                                     uint64_t file) {
  return IsNameOfToken(name.native(), NameStart(targetName), CompleteSuffix(file));
}

std::vector<fs::path> ReplacementFile::UnfinishedCopies(const platform::FilePlace& place) {
  std::vector<fs::path> unfinished;
  platform::FileInfo report;
  if (place.file == platform::kNoFile || platform::FileInfoOf(place.file, report) != 0) {
    return unfinished;
  }
  for (fs::path& name : CompleteFilesOf(place, report.identity.file)) {
    const platform::FileHandle handle = OpenUnfinished(place, name, report.identity.file);
    if (handle == platform::kNoFile) continue;
    platform::CloseFile(handle);
    unfinished.push_back(std::move(name));
  }
  return unfinished;
}

ReplacementFile::~ReplacementFile() {
  Discard();
  platform::ClosePlace(place_);
}

int ReplacementFile::Create(platform::FilePlace place, platform::FileHandle& writer) {
  Discard();
  kept_.clear();
  copyOver_ = false;
  platform::ClosePlace(place_);
  report_ = place.file;
  place.file = platform::kNoFile;
  place_ = std::move(place);
  platform::FileInfo previous;
  const bool replaces =
      report_ != platform::kNoFile && platform::FileInfoOf(report_, previous) == 0;
  if (replaces) {
    if (const int error = FinishUnfinishedCopies(previous)) {
      CloseReport();
      return error;
    }
  }
  RemoveLeftovers(place_);
  const NativeName start = NameStart(place_.name);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    fs::path name(start);
    name += RunToken() + std::string(kSuffix);
    platform::FileHandle file = platform::kNoFile;
    // Until it has the old version's owner and bits, only this run's user may open it.
    const int error = platform::OpenFileIn(
        place_, name,
        replaces ? platform::OpenMode::CreateNewPrivate : platform::OpenMode::CreateNew, file);
    if (error == EEXIST) continue;
    if (error != 0) {
      CloseReport();
      return error;
    }
    // Another run removing leftovers may have taken the new file for one before it was locked.
    const LockTaken lock = LockFileWithin(file, kLockPatience);
    platform::FileInfo info;
    if (lock == LockTaken::HeldByOther ||
        (platform::FileInfoOf(file, info) == 0 && info.links == 0)) {
      platform::CloseFile(file);
      continue;
    }
    lock_ = file;
    name_ = name;
    path_ = place_.directoryPath / name;
    if (const int duplicated = platform::DuplicateFile(lock_, writer)) {
      Discard();
      return duplicated;
    }
    if (replaces) {
      // Given on the handle, never by name, so that nothing put in the file's place gets them.
      platform::FileInfo given;
      const bool ownerKept = platform::SetOwnerOf(lock_, previous) == 0 &&
                             platform::FileInfoOf(lock_, given) == 0 &&
                             given.owner == previous.owner && given.group == previous.group;
      // A file system without permission bits keeps its default.
      platform::SetPermissionsOf(lock_, previous);
      copyOver_ = !ownerKept || previous.links > 1;
    }
    // A file renamed over must not be held open (Windows refuses to replace an open file).
    if (!copyOver_) CloseReport();
    return 0;
  }
  CloseReport();
  return EEXIST;
}

int ReplacementFile::CopyOverReport(platform::FileHandle from) {
  platform::FileInfo info;
  if (const int error = platform::FileInfoOf(from, info)) return error;
  const std::unique_ptr<char[]> block(new char[kCopyBlockSize]);
  if (const int error = platform::SeekFile(report_, 0)) return error;
  for (uint64_t offset = 0; offset < info.size;) {
    size_t got = 0;
    const size_t ask = static_cast<size_t>(std::min<uint64_t>(kCopyBlockSize, info.size - offset));
    if (const int error = platform::ReadFileAt(from, offset, block.get(), ask, got)) return error;
    if (got == 0) return EIO;  // the file shrank under the run
    for (size_t done = 0; done < got;) {
      size_t wrote = 0;
      const int error = platform::WriteFile(report_, block.get() + done, got - done, wrote);
      if (error == EINTR) continue;
      if (error != 0) return error;
      done += wrote;
    }
    offset += got;
  }
  if (const int error = platform::TruncateFile(report_, info.size)) return error;
  return platform::SyncFile(report_);
}

int ReplacementFile::FinishUnfinishedCopies(const platform::FileInfo& previous) {
  for (const fs::path& name : CompleteFilesOf(place_, previous.identity.file)) {
    const platform::FileHandle from = OpenUnfinished(place_, name, previous.identity.file);
    if (from == platform::kNoFile) continue;
    int error = CopyOverReport(from);
    // Removed while still locked, so that no other run starts the same copy again.
    if (error == 0) error = platform::RemoveOnDiskIn(place_, name);
    platform::CloseFile(from);
    if (error != 0) {
      kept_ = place_.directoryPath / name;
      return error;
    }
  }
  return 0;
}

int ReplacementFile::Commit() {
  if (lock_ == platform::kNoFile) return EBADF;
  int error = platform::SyncFile(lock_);
  if (error == 0 && !copyOver_) error = platform::RenameIn(place_, name_, place_.name);
  if (error == 0 && copyOver_) {
    // Marked complete, on the disk, before the target changes: a run that dies from here on
    // leaves it for the next run to copy, never to sweep.
    NativeName complete = name_.native();
    complete.resize(complete.size() - kSuffix.size());
    platform::FileInfo report;
    error = platform::FileInfoOf(report_, report);
    complete += CompleteSuffix(report.identity.file);
    if (error == 0) error = platform::RenameIn(place_, name_, complete);
    if (error == 0) {
      name_ = complete;
      path_ = place_.directoryPath / name_;
    }
  }
  if (error != 0) {
    Discard();
    return error;
  }
  if (copyOver_) {
    if (const int copied = CopyOverReport(lock_)) {
      // The target may hold part of the new version now: the whole of it stays beside it.
      platform::CloseFile(lock_);
      lock_ = platform::kNoFile;
      kept_ = path_;
      path_.clear();
      CloseReport();
      return copied;
    }
    platform::RemoveOnDiskIn(place_, name_);
  }
  platform::CloseFile(lock_);
  lock_ = platform::kNoFile;
  path_.clear();
  CloseReport();
  return 0;
}

void ReplacementFile::CloseReport() {
  if (report_ != platform::kNoFile) platform::CloseFile(report_);
  report_ = platform::kNoFile;
}

void ReplacementFile::Discard() {
  CloseReport();
  if (lock_ == platform::kNoFile) return;
  platform::RemoveIn(place_, name_);
  platform::CloseFile(lock_);
  lock_ = platform::kNoFile;
  path_.clear();
}

}  // namespace kestra
