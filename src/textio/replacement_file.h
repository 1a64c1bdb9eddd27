// The temporary file a replaced file is written to: beside the file it replaces, renamed over it
// only once it is complete, so the file stays whole until then. Runs that overlap each write
// their own; the one that dies leaves its file behind, and a later run removes it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "base/platform.h"

namespace kestra {

class ReplacementFile {
 public:
  ReplacementFile() = default;
  // Removes the temporary file unless Commit made it the target.
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // First removes what runs that died left for target: the files TemporaryName describes that
  // no open file holds locked. Then creates a new one, exclusively, locks it until Commit or
  // Discard, and gives it previous (the permission bits of the file it replaces, when there is
  // one). writer is a second handle open for writing on it, which the caller owns. Returns 0 or
  // the <cerrno> code of the failure.
  int Create(const std::filesystem::path& target, std::optional<std::filesystem::perms> previous,
             platform::FileHandle& writer);
  // Once the writer has been closed: flushes the file to the disk and renames it over the
  // target. Returns 0 or the <cerrno> code of the failure, after which the file is removed.
  int Commit();
  // Removes the temporary file. A second call, or one after Commit, does nothing.
  void Discard();

  // The temporary file, while there is one.
  const std::filesystem::path& path() const { return path_; }

  // Whether name is one of the names Create gives temporary files for a target named
  // targetName: targetName, ".kestra-", a token of the run (12 digits 0-9a-f), ".tmp".
  static bool IsTemporaryName(const std::string& name, const std::string& targetName);

 private:
  std::filesystem::path target_;
  std::filesystem::path path_;
  platform::FileHandle lock_ = platform::kNoFile;  // the creating handle, which holds the lock
};

}  // namespace kestra
