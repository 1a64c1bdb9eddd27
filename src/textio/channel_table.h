// The numbered channels on which files are read and written, one file per channel, all
// named relative to the run's directory.
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/platform.h"
#include "base/run_failure.h"
#include "textio/field_reader.h"
#include "textio/file_wait.h"
#include "textio/line_writer.h"
#include "textio/replacement_file.h"

namespace kestra {

inline constexpr int kInputChannel = 1;
inline constexpr int kReportChannel = 2;
inline constexpr int kErrorLogChannel = 3;

class ChannelTable {
 public:
  explicit ChannelTable(std::filesystem::path directory);
  ChannelTable(const ChannelTable&) = delete;
  ChannelTable& operator=(const ChannelTable&) = delete;

  // Tells watcher before work on a channel's file that may keep the run a while: each block
  // read, each wait for a slow file (a pipe, a terminal) to give or take bytes.
  void WatchWaits(WaitWatcher watcher) { watcher_ = std::move(watcher); }

  // Opens an existing file for reading. Throws RunFailure when the file cannot be opened, is a
  // directory, or is already open on a channel. The readers and writers are named by the
  // file's host name (HostFileName), so that their failures name the file as it was opened.
  FieldReader& OpenForInput(int channel, std::string_view name);
  // Creates the file or empties an existing one. Reached as OpenForReplacement reaches its file.
  LineWriter& OpenForOutput(int channel, std::string_view name);
  // Starts a new version of the file, which replaces it whole: what is written goes to a
  // temporary file beside it (beside a symbolic link's target), which CloseChannel flushes to
  // the disk and puts in its place (ReplacementFile) and AbandonChannel removes; until then the
  // file is as it was. The new version keeps the old one's permission bits, owner, group and
  // names. The file is reached by platform::OpenByWalk and opened there once: every link of
  // its path is followed only where the kernel would follow it under fs.protected_symlinks,
  // and nothing is decided by its name again. A file that exists and is not a plain file (a
  // pipe, a device), directly or behind a link, or that a link of /proc stands for, is written
  // in place on that one handle. Throws RunFailure before anything is written when a link may
  // not be followed, a name is too long, a directory is missing or is where the file should
  // be, the name is a Windows device name, the temporary file cannot be made (naming a
  // directory that is there), or the file exists and may not be written.
  LineWriter& OpenForReplacement(int channel, std::string_view name);
  // The failures OpenForReplacement would throw before writing, found with its own steps and
  // without writing: the file is only looked at (a pipe without a reader is no failure), and a
  // directory that takes no new file is found as far as that is known without making one.
  // Returns the file's host name; unfinishedCopies gets the host names of the complete files
  // of copies over it that a run which died left, which a run finishes first
  // (ReplacementFile::UnfinishedCopies).
  std::string CheckReplacement(int channel, std::string_view name,
                               std::vector<std::string>& unfinishedCopies);
  // Creates the file or continues after its text: at the first Ctrl-Z among its last 128
  // bytes, otherwise at its end. The file is not shortened. The file is locked against other
  // runs from before the append point is found until it is closed; a lock that cannot be had
  // (no locks on the file system, or another holder for seconds) leaves it unlocked. What is
  // written is whole or absent: a write that fails puts a file on disk back as it was.
  LineWriter& OpenForAppend(int channel, std::string_view name);

  // The open reader or writer of a channel. Throws RunFailure when it is not open that way.
  FieldReader& Reader(int channel);
  LineWriter& Writer(int channel);
  bool IsOpen(int channel) const;
  // Whether the two names are one file, in the run's directory (textio/same_file.h).
  bool NameOneFile(std::string_view first, std::string_view second) const;

  // Closes the channel if it is open; a replacement becomes the file. Throws RunFailure when
  // writing out, closing or replacing fails; the channel is closed all the same (a replacement
  // that fails is removed).
  void CloseChannel(int channel);
  // Closes the channel without a replacement becoming the file: the temporary file is removed
  // and the file stays as it was. A channel that is no replacement is closed as by CloseChannel.
  void AbandonChannel(int channel);
  // Closes every open channel, writers first written out; throws the first failure after all
  // are closed.
  void CloseAll();

 private:
  struct Channel {
    std::unique_ptr<FieldReader> reader;
    std::unique_ptr<LineWriter> writer;
    std::unique_ptr<ReplacementFile> replacement;  // the new version the writer writes
    platform::FileIdentity identity;
  };

  // Resolves name for a channel that must not be open yet. Throws RunFailure (with action) when
  // the channel is open or the name's drive has no host directory.
  std::filesystem::path ResolveForFreeChannel(int channel, std::string_view name,
                                              FileAction action);
  // Reaches a file to write by platform::OpenByWalk. Throws RunFailure (with action) for a
  // refused link or any failure of the walk, naming the file as reached.
  platform::FilePlace Reach(int channel, std::string_view name,
                            const std::filesystem::path& resolved, platform::WalkOpen how,
                            FileAction action);
  // ResolveForFreeChannel, and the refusal of a Windows device name.
  std::filesystem::path ResolveForReplacement(int channel, std::string_view name);
  // Writes the file of place where it is, emptied when it is a plain file; its failures name
  // it hostName, as it was named.
  LineWriter& WriteInPlace(int channel, const std::string& path, const std::string& hostName,
                           platform::FilePlace& place);
  // Takes file for the channel: refused (and closed) when it is a directory or open on another
  // channel already.
  void Claim(int channel, const std::string& path, platform::FileHandle file, FileAction action,
             const std::string& hostName);
  // Opens name; hostName is set to the name it was opened by on the host.
  platform::FileHandle OpenFile(int channel, std::string_view name, platform::OpenMode mode,
                                FileAction action, std::string& hostName);
  Channel& At(int channel);

  std::filesystem::path directory_;
  WaitWatcher watcher_;
  std::array<Channel, 256> channels_;
};

}  // namespace kestra
