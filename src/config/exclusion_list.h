// KESTRA.EXC: the file areas whose uploads are left out of the report.
#pragma once

#include <array>
#include <string>

#include "base/failure_exit.h"
#include "config/warnings.h"

namespace kestra {

class ChannelTable;
class ProgressScreen;

inline constexpr int kExclusionCount = 25;

// AreaTags of the excluded areas, "(Area 12)"; unused entries are empty.
using ExclusionTable = std::array<std::string, kExclusionCount>;

// Reads KESTRA.EXC on the input channel into "(Area " + area + ")" entries: "*" comments
// before the first area are skipped, an empty field ends the list, at most 25 entries are
// kept, and the last field of the file counts like any other. Arms ExcNotFound first; throws
// RunFailure when the file cannot be opened or a field cannot be read. Adds to warnings what
// very probably leaves out less than the sysop meant: areas after the empty field that ends the
// list, an area of numbers with a blank between them ("9 14"), more than 25 areas.
ExclusionTable ReadExclusionList(ChannelTable& channels, ProgressScreen& screen,
                                 ArmedExit& armedExit, Warnings& warnings);

}  // namespace kestra
