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
void RemoveIfDead(const fs::path& leftover) {
  std::error_code error;
  if (!fs::is_regular_file(fs::symlink_status(leftover, error)) || error) return;
  platform::FileHandle file = platform::kNoFile;
  if (platform::OpenFile(leftover, platform::OpenMode::Read, file) != 0) return;
  bool locked = false;
  platform::FileInfo info;
  if (platform::FileInfoOf(file, info) == 0 && info.isRegular && info.links > 0 &&
      platform::IsOwnFile(info) && platform::TryLockFile(file, locked) == 0 && locked) {
    fs::remove(leftover, error);
  }
  platform::CloseFile(file);
}

void RemoveLeftovers(const fs::path& target) {
  const fs::path directory = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  const fs::path targetName = target.filename();
  std::error_code error;
  fs::directory_iterator entries(directory, error);
  for (const fs::directory_iterator end; !error && entries != end; entries.increment(error)) {
    if (ReplacementFile::IsTemporaryName(entries->path().filename(), targetName)) {
      RemoveIfDead(entries->path());
    }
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
  return fs::path("." + std::to_string(file) + std::string(kCompleteSuffix)).native();
}

// The finished file of an unfinished copy over the target numbered file, open and locked, or
// kNoFile when it is not one this run may copy: only a regular file of one name (so never a
// second name of some other file) that is this user's own and that no live run holds.
platform::FileHandle OpenUnfinished(const fs::path& path, uint64_t file) {
  std::error_code error;
  if (!fs::is_regular_file(fs::symlink_status(path, error)) || error) return platform::kNoFile;
  platform::FileHandle handle = platform::kNoFile;
  if (platform::OpenFile(path, platform::OpenMode::Read, handle) != 0) return platform::kNoFile;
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

// The names IsCompleteName describes beside target for its file numbered file, oldest first.
std::vector<fs::path> CompleteFilesOf(const fs::path& target, uint64_t file) {
  const fs::path directory = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  const fs::path targetName = target.filename();
  std::vector<std::pair<fs::file_time_type, fs::path>> found;
  std::error_code error;
  fs::directory_iterator entries(directory, error);
  for (const fs::directory_iterator end; !error && entries != end; entries.increment(error)) {
    const fs::path& path = entries->path();
    if (!ReplacementFile::IsCompleteName(path.filename(), targetName, file)) continue;
    std::error_code unknown;
    found.emplace_back(fs::last_write_time(path, unknown), path);
  }
  std::sort(found.begin(), found.end());
  std::vector<fs::path> paths;
  paths.reserve(found.size());
  for (auto& entry : found) paths.push_back(std::move(entry.second));
  return paths;
}

}  // namespace

bool ReplacementFile::IsCompleteName(const fs::path& name, const fs::path& targetName,
                                     uint64_t file) {
  return IsNameOfToken(name.native(), NameStart(targetName), CompleteSuffix(file));
}

std::vector<fs::path> ReplacementFile::UnfinishedCopies(const fs::path& target) {
  std::vector<fs::path> unfinished;
  std::error_code error;
  // Beside the file the links lead to, named as the target is when it is no link.
  const fs::path real =
      fs::is_symlink(fs::symlink_status(target, error)) ? fs::canonical(target, error) : target;
  if (error || !fs::is_regular_file(fs::status(real, error)) || error) return unfinished;
  platform::FileHandle report = platform::kNoFile;
  if (platform::OpenFile(real, platform::OpenMode::Read, report) != 0) return unfinished;
  platform::FileInfo info;
  const bool known = platform::FileInfoOf(report, info) == 0;
  platform::CloseFile(report);
  if (!known) return unfinished;
  for (fs::path& path : CompleteFilesOf(real, info.identity.file)) {
    const platform::FileHandle handle = OpenUnfinished(path, info.identity.file);
    if (handle == platform::kNoFile) continue;
    platform::CloseFile(handle);
    unfinished.push_back(std::move(path));
  }
  return unfinished;
}

bool ReplacementFile::IsTemporaryName(const fs::path& name, const fs::path& targetName) {
  return IsNameOfToken(name.native(), NameStart(targetName),
                       fs::path(std::string(kSuffix)).native());
}

ReplacementFile::~ReplacementFile() { Discard(); }

int ReplacementFile::Create(const fs::path& target, platform::FileHandle report,
                            platform::FileHandle& writer) {
  Discard();
  kept_.clear();
  copyOver_ = false;
  report_ = report;
  platform::FileInfo previous;
  const bool replaces =
      report_ != platform::kNoFile && platform::FileInfoOf(report_, previous) == 0;
  target_ = target;
  if (replaces) {
    if (const int error = FinishUnfinishedCopies(previous)) {
      CloseReport();
      return error;
    }
  }
  RemoveLeftovers(target);
  const fs::path directory = target.parent_path();
  const NativeName start = NameStart(target.filename());
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    fs::path name(start);
    name += RunToken() + std::string(kSuffix);
    const fs::path path = directory / name;
    platform::FileHandle file = platform::kNoFile;
    // Until it has the old version's owner and bits, only this run's user may open it.
    const int error = platform::OpenFile(
        path, replaces ? platform::OpenMode::CreateNewPrivate : platform::OpenMode::CreateNew,
        file);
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
    path_ = path;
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
  for (const fs::path& path : CompleteFilesOf(target_, previous.identity.file)) {
    const platform::FileHandle from = OpenUnfinished(path, previous.identity.file);
    if (from == platform::kNoFile) continue;
    int error = CopyOverReport(from);
    // Removed while still locked, so that no other run starts the same copy again.
    if (error == 0) error = platform::RemoveName(path);
    platform::CloseFile(from);
    if (error != 0) {
      kept_ = path;
      return error;
    }
  }
  return 0;
}

int ReplacementFile::Commit() {
  if (lock_ == platform::kNoFile) return EBADF;
  int error = platform::SyncFile(lock_);
  if (error == 0 && !copyOver_) error = platform::RenameOver(path_, target_);
  if (error == 0 && copyOver_) {
    // Marked complete, on the disk, before the target changes: a run that dies from here on
    // leaves it for the next run to copy, never to sweep.
    NativeName name = path_.filename().native();
    name.resize(name.size() - kSuffix.size());
    platform::FileInfo report;
    error = platform::FileInfoOf(report_, report);
    const fs::path complete =
        path_.parent_path() / fs::path(name + CompleteSuffix(report.identity.file));
    if (error == 0) error = platform::RenameOver(path_, complete);
    if (error == 0) path_ = complete;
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
    platform::RemoveName(path_);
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
  std::error_code ignored;
  fs::remove(path_, ignored);
  platform::CloseFile(lock_);
  lock_ = platform::kNoFile;
  path_.clear();
}

}  // namespace kestra
