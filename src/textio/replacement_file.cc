// Temporary files and their leftovers.
#include "textio/replacement_file.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <random>
#include <system_error>

#include "textio/file_lock.h"

namespace kestra {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kInfix = ".kestra-";
constexpr std::string_view kSuffix = ".tmp";
constexpr size_t kTokenLength = 12;
constexpr std::string_view kTokenDigits = "0123456789abcdef";
constexpr int kNameAttempts = 100;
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

// A leftover is removed only while this run holds its lock, so never while its own run lives.
void RemoveIfDead(const fs::path& leftover) {
  std::error_code error;
  if (!fs::is_regular_file(fs::symlink_status(leftover, error)) || error) return;
  platform::FileHandle file = platform::kNoFile;
  if (platform::OpenFile(leftover, platform::OpenMode::Read, file) != 0) return;
  bool locked = false;
  platform::FileInfo info;
  if (platform::TryLockFile(file, locked) == 0 && locked && platform::FileInfoOf(file, info) == 0 &&
      info.links > 0) {
    fs::remove(leftover, error);
  }
  platform::CloseFile(file);
}

void RemoveLeftovers(const fs::path& target) {
  const fs::path directory = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  const std::string targetName = platform::DosNameOfPath(target.filename());
  std::error_code error;
  fs::directory_iterator entries(directory, error);
  for (const fs::directory_iterator end; !error && entries != end; entries.increment(error)) {
    if (ReplacementFile::IsTemporaryName(platform::DosNameOfPath(entries->path().filename()),
                                         targetName)) {
      RemoveIfDead(entries->path());
    }
  }
}

}  // namespace

bool ReplacementFile::IsTemporaryName(const std::string& name, const std::string& targetName) {
  if (name.size() != targetName.size() + kInfix.size() + kTokenLength + kSuffix.size() ||
      !name.starts_with(targetName) || !name.ends_with(kSuffix)) {
    return false;
  }
  const std::string_view rest = std::string_view(name).substr(targetName.size());
  if (!rest.starts_with(kInfix)) return false;
  const std::string_view token = rest.substr(kInfix.size(), kTokenLength);
  return token.find_first_not_of(kTokenDigits) == std::string_view::npos;
}

ReplacementFile::~ReplacementFile() { Discard(); }

int ReplacementFile::Create(const fs::path& target, std::optional<fs::perms> previous,
                            platform::FileHandle& writer) {
  Discard();
  RemoveLeftovers(target);
  target_ = target;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    fs::path path = target;
    path += std::string(kInfix) + RunToken() + std::string(kSuffix);
    platform::FileHandle file = platform::kNoFile;
    const int error = platform::OpenFile(path, platform::OpenMode::CreateNew, file);
    if (error == EEXIST) continue;
    if (error != 0) return error;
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
    if (const int opened = platform::OpenFile(path_, platform::OpenMode::Write, writer)) {
      Discard();
      return opened;
    }
    // The bits are set once the writer is open, so that a read-only report is still written.
    if (previous) {
      std::error_code ignored;  // a file system without permission bits keeps its default
      fs::permissions(path_, *previous, fs::perm_options::replace, ignored);
    }
    return 0;
  }
  return EEXIST;
}

int ReplacementFile::Commit() {
  if (lock_ == platform::kNoFile) return EBADF;
  int error = platform::SyncFile(lock_);
  if (error == 0) error = platform::RenameOver(path_, target_);
  if (error != 0) {
    Discard();
    return error;
  }
  platform::CloseFile(lock_);
  lock_ = platform::kNoFile;
  path_.clear();
  return 0;
}

void ReplacementFile::Discard() {
  if (lock_ == platform::kNoFile) return;
  std::error_code ignored;
  fs::remove(path_, ignored);
  platform::CloseFile(lock_);
  lock_ = platform::kNoFile;
  path_.clear();
}

}  // namespace kestra
