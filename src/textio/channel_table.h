// The numbered channels on which files are read and written, one file per channel, all
// named relative to the run's directory.
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <string_view>

#include "base/platform.h"
#include "base/run_failure.h"
#include "textio/field_reader.h"
#include "textio/line_writer.h"

namespace kestra {

inline constexpr int kInputChannel = 1;
inline constexpr int kReportChannel = 2;
inline constexpr int kErrorLogChannel = 3;

class ChannelTable {
 public:
  explicit ChannelTable(std::filesystem::path directory);

  // Opens an existing file for reading. Throws RunFailure when the file cannot be opened, is a
  // directory, or is already open on a channel. The readers and writers are named by the
  // file's host name (HostFileName), so that their failures name the file as it was opened.
  FieldReader& OpenForInput(int channel, std::string_view name);
  // Creates the file or empties an existing one.
  LineWriter& OpenForOutput(int channel, std::string_view name);
  // Creates the file or continues after its text: at the first Ctrl-Z among its last 128
  // bytes, otherwise at its end. The file is not shortened.
  LineWriter& OpenForAppend(int channel, std::string_view name);

  // The open reader or writer of a channel. Throws RunFailure when it is not open that way.
  FieldReader& Reader(int channel);
  LineWriter& Writer(int channel);
  bool IsOpen(int channel) const;

  // Closes the channel if it is open. Throws RunFailure when writing out or closing fails;
  // the channel is closed all the same.
  void CloseChannel(int channel);
  // Closes every open channel, writers first written out; throws the first failure after all
  // are closed.
  void CloseAll();

 private:
  struct Channel {
    std::unique_ptr<FieldReader> reader;
    std::unique_ptr<LineWriter> writer;
    platform::FileIdentity identity;
  };

  // Opens name; hostName is set to the name it was opened by on the host.
  platform::FileHandle OpenFile(int channel, std::string_view name, platform::OpenMode mode,
                                FileAction action, std::string& hostName);
  Channel& At(int channel);

  std::filesystem::path directory_;
  std::array<Channel, 256> channels_;
};

}  // namespace kestra
