// The temporary file a replaced file is written to: beside the file it replaces, put in its
// place only once it is complete, so the file stays whole until then. Runs that overlap each
// write their own; the one that dies leaves its file behind, and a later run of the same user
// removes it. A finished file that is to be copied over the target in place is first given a
// name that marks it complete; a run that dies during the copy leaves it so, and the next run
// for the same target finishes the copy before it writes anything else.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "base/platform.h"

namespace kestra {

class ReplacementFile {
 public:
  ReplacementFile() = default;
  // Removes the temporary file unless Commit put it in place or kept it.
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // When the report exists, first finishes the copies over it that runs which died left
  // unfinished (see UnfinishedCopies), oldest first, each then removed; a copy that fails is
  // the failure, and kept() names its file. Then removes what runs that died left beside the
  // report: the files IsTemporaryName describes that belong to the user the run is and that no
  // open file holds locked. Then creates a new one, once, exclusively and never through a link, in the directory the place
  // holds open, and locks it until Commit or Discard. place is the report's
  // (platform::OpenByWalk), which this takes over with its handles: when place.file is open (the
  // report exists), the new file gets its owner and group where the system lets the run give
  // them, and its permission bits. writer is a second handle on the new file, which the caller
  // owns. Returns 0 or the <cerrno> code of the failure.
  int Create(platform::FilePlace place, platform::FileHandle& writer);
  // Once the writer has been closed: flushes the file to the disk and puts it in place. It is
  // renamed over the target, or, where the target's owner or group could not be given to it or
  // the target has more than one name, renamed to the name IsCompleteName describes (on the
  // disk before the target changes), copied over the target's bytes, the target flushed, and
  // then removed, so that the target keeps its owner, group and names. Returns 0 or the
  // <cerrno> code of the failure, after which the file is removed, unless the copy over the
  // target failed: then kept() names it, as it holds the whole new version.
  int Commit();
  // Removes the temporary file. A second call, or one after Commit, does nothing.
  void Discard();

  // The temporary file, while there is one.
  const std::filesystem::path& path() const { return path_; }
  // The complete file a failed copy over the target left in place; empty otherwise.
  const std::filesystem::path& kept() const { return kept_; }

  // Whether name is one of the names Create gives temporary files for a target named
  // targetName: the start of targetName (its first 32 characters at most), ".kestra-", a token
  // of the run (12 digits 0-9a-f), ".tmp". Short enough beside any name the host takes.
  static bool IsTemporaryName(const std::filesystem::path& name,
                              const std::filesystem::path& targetName);
  // Whether name is one of the names a finished file to be copied over a target named
  // targetName, whose file number (FileIdentity::file) is file, is given: the temporary name
  // with ".tmp" replaced by "." the number in decimal and ".done". A run sweeps none of them.
  static bool IsCompleteName(const std::filesystem::path& name,
                             const std::filesystem::path& targetName, std::uint64_t file);
  // The complete files of copies over the report at place (its file open) that a run which
  // died left unfinished, by name, oldest first: of those IsCompleteName describes for the
  // report's file, the ones that are regular files of one name, not links, belong to the user
  // the run is and that no open file holds locked. Another account's file of such a name is
  // never copied.
  static std::vector<std::filesystem::path> UnfinishedCopies(const platform::FilePlace& place);

 private:
  // Copies the whole of from over the target's bytes, cuts the target to its length and
  // flushes it; returns 0 or the <cerrno> code.
  int CopyOverReport(platform::FileHandle from);
  // Finishes the unfinished copies over the target, whose file is previous; see Create.
  int FinishUnfinishedCopies(const platform::FileInfo& previous);
  void CloseReport();

  platform::FilePlace place_;  // the report's directory and name; its file is report_
  std::filesystem::path name_;  // the temporary file's, in that directory
  std::filesystem::path path_;
  std::filesystem::path kept_;
  platform::FileHandle lock_ = platform::kNoFile;    // the creating handle, which holds the lock
  platform::FileHandle report_ = platform::kNoFile;  // the target, when it exists
  bool copyOver_ = false;  // the target keeps its inode: the new version is copied into it
};

}  // namespace kestra
