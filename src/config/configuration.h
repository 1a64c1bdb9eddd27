// KESTRA.DAT: the report's path and base name, then up to 25 activity-log extensions.
#pragma once

#include <array>
#include <string>

#include "base/failure_exit.h"
#include "config/warnings.h"

namespace kestra {

class ChannelTable;
class ProgressScreen;

inline constexpr int kSlotCount = 25;

struct Configuration {
  std::string reportPath;
  std::array<std::string, kSlotCount> logSlots;  // slot i at index i - 1
};

// Reads line 1 of KESTRA.DAT (on the input channel) into reportPath and up to 25 fields into
// logSlots; the field whose reading reaches the end of the file is kept. Throws RunFailure
// under DatNotFound (cannot open), DatMissingPath (no first line, or one beginning with "0")
// or DatMissingExtensions (no extension field can be read), and leaves DatMissingExtensions
// armed on return. Adds to warnings what very probably names another report or fewer logs
// than the sysop meant: blanks or ".BBS" at the end of line 1, an empty field before further
// extensions, more than 25 extensions.
Configuration ReadConfiguration(ChannelTable& channels, ProgressScreen& screen,
                                ArmedExit& armedExit, Warnings& warnings);

}  // namespace kestra
